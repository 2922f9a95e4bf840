// SPDX-License-Identifier: LGPL-2.1-or-later
// The order in which a picture can be made within the frame that holds its source, so that no
// source row is overwritten before the last row that reads it is made. It depends on the four
// sizes alone, and the plane streamer follows it row for row.
#pragma once

#include <cstdint>

// Backward, a plane is made in runs of kRunRows rows from its bottom up to row runsFrom, each
// run top to bottom, then the rows above runsFrom one by one, bottom to top. Runs keep the
// caches' prefetching, which single rows taken bottom to top defeat on large pictures.
constexpr uint32_t kRunRows = 128;

// Forward: one run, the whole plane. Backward: as above. visit(begin, end) for each run.
template <typename Visit>
void ForEachRun(uint32_t height, bool backward, uint32_t runsFrom, Visit&& visit) {
    if (!backward) {
        visit(0u, height);
        return;
    }
    uint32_t end = height;
    while (end > runsFrom) {
        const uint32_t begin = end - runsFrom > kRunRows ? end - kRunRows : runsFrom;
        visit(begin, end);
        end = begin;
    }
    for (; end > 0; --end) visit(end - 1, end);
}

struct InPlaceOrder {
    bool possible;         // false: no order works, the picture is made through spare
    bool backward;         // planes from the second chroma plane up, rows in backward runs
    uint32_t runsFrom[3];  // per plane that is made (luma first): where its backward runs stop
};

// Forward where it is safe (luma first, rows top down), else backward with each plane's lowest
// safe runsFrom, else not possible. Sizes beyond the layout's limits give not possible.
InPlaceOrder FindInPlaceOrder(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t destinationWidth,
                              uint32_t destinationHeight);
