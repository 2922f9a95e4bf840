// SPDX-License-Identifier: LGPL-2.1-or-later
// The order in which the rows of one plane are made, as the plane streamer follows it: top down
// from one buffer into another, or within the frame that holds the source, top down or in
// backward runs.
#pragma once

#include <cstdint>

namespace rmvb {

// Backward, a plane is made in runs of kRunRows rows from its bottom up to row runsFrom, each
// run top to bottom, then the rows above runsFrom one by one, bottom to top. Runs keep the
// caches' prefetching, which single rows taken bottom to top defeat on large pictures.
constexpr uint32_t kRunRows = 128;

struct PlaneOrder {
    bool inPlace;       // source and destination lie in one frame, at the plane's offsets
    bool backward;      // rows in backward runs, else top down in one run
    uint32_t runsFrom;  // backward: the row where the runs stop and single rows begin
};

// From one buffer into another: top down, nothing staged.
constexpr PlaneOrder kApartOrder{false, false, 0};

// Forward: one run, the whole plane. Backward: as above. visit(begin, end) for each run.
template <typename Visit>
void ForEachRun(uint32_t height, const PlaneOrder& order, Visit&& visit) {
    if (!order.backward) {
        visit(0u, height);
        return;
    }
    const uint32_t runsFrom = order.runsFrom;
    uint32_t end = height;
    while (end > runsFrom) {
        const uint32_t begin = end - runsFrom > kRunRows ? end - kRunRows : runsFrom;
        visit(begin, end);
        end = begin;
    }
    for (; end > 0; --end) visit(end - 1, end);
}

}  // namespace rmvb
