// SPDX-License-Identifier: LGPL-2.1-or-later
#include "video/rescaler/in_place_order.h"

#include <cstddef>

namespace rmvb {

namespace {

// A range of bytes of the frame.
struct Span {
    size_t begin, end;
    bool Overlaps(const Span& other) const { return begin < other.end && other.begin < end; }
};

// The source bytes that destination rows first to last read (taken as one range), at the
// positions the plane streamer reads.
Span ReadsOf(const PlaneWork& w, uint32_t first, uint32_t last) {
    return {w.sourceOffset + size_t{SourceOf(w, first).first} * w.sourceWidth,
            w.sourceOffset + (size_t{SourceOf(w, last).Last()} + 1) * w.sourceWidth};
}

// Within one frame, a plane made in this order never overwrites source bytes that a row made
// after it reads: the later rows of its run, the later runs (backward: the rows above), and the
// planes made after it (later). A row is written after the rows it reads were read (a row that
// overlaps them is staged), so its own reads do not count. Rows are taken to read all the source
// rows between their first and last, and the later planes their whole span, which can only
// refuse an order that was safe.
bool PlaneOrderIsSafe(const PlaneWork& w, const PlaneOrder& order, const Span& later) {
    bool safe = true;
    ForEachRun(w.destinationHeight, order, [&](uint32_t begin, uint32_t end) {
        const Span above = order.backward && begin > 0 ? ReadsOf(w, 0, begin - 1) : Span{0, 0};
        const size_t runReadsEnd = ReadsOf(w, end - 1, end - 1).end;
        for (uint32_t j = begin; j < end && safe; ++j) {
            const Span write{w.destinationOffset + size_t{j} * w.destinationWidth,
                             w.destinationOffset + (size_t{j} + 1) * w.destinationWidth};
            const Span runRest =
                j + 1 < end ? Span{ReadsOf(w, j + 1, j + 1).begin, runReadsEnd} : Span{0, 0};
            safe = !write.Overlaps(later) && !write.Overlaps(runRest) && !write.Overlaps(above);
        }
    });
    return safe;
}

}  // namespace

InPlaceOrder FindInPlaceOrder(const PreparedPlanes& prepared) {
    InPlaceOrder order{true, false, {}};
    const PlaneWork* planes = prepared.planes;
    const int count = prepared.count;
    for (int k = 0; k < count; ++k) order.planes[k] = PlaneOrder{true, false, 0};
    const auto later = [&](int k, bool backward) {
        const int first = backward ? 0 : k + 1;
        const int last = backward ? k - 1 : count - 1;
        if (first > last) return Span{0, 0};
        return Span{planes[first].sourceOffset,
                    planes[last].sourceOffset + size_t{planes[last].sourceWidth} * planes[last].sourceHeight};
    };
    bool forward = true;
    for (int k = 0; k < count && forward; ++k) forward = PlaneOrderIsSafe(planes[k], order.planes[k], later(k, false));
    if (forward) return order;
    order.backward = true;
    for (int k = 0; k < count; ++k) {
        // The lowest row from which runs are safe; at the plane's height every row is single,
        // which is as good on a plane of no more than one run's rows.
        const auto safeFrom = [&](uint32_t runsFrom) {
            return PlaneOrderIsSafe(planes[k], PlaneOrder{true, true, runsFrom}, later(k, true));
        };
        uint32_t low = 0;
        uint32_t high = planes[k].destinationHeight;
        if (!safeFrom(high)) {
            order.possible = false;
            return order;
        }
        if (high <= kRunRows) low = high;
        while (low < high) {
            const uint32_t middle = low + (high - low) / 2;
            if (safeFrom(middle)) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        order.planes[k] = PlaneOrder{true, true, high};
    }
    return order;
}

}  // namespace rmvb
