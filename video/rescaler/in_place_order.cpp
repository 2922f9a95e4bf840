// SPDX-License-Identifier: LGPL-2.1-or-later
#include "video/rescaler/in_place_order.h"

#include <cstddef>

#include "video/rescaler/rescale_math.h"
#include "video/rescaler/rescale_plan.h"

namespace {

// A plane that is made: where it lies in the frame on both sides, and its sizes.
struct PlaneSpan {
    size_t sourceOffset, destinationOffset;
    uint32_t sourceWidth, sourceHeight, destinationWidth, destinationHeight;
    uint32_t step;  // 16.16 step between the destination rows' source positions
};

// The first source row destination row j reads, and its last (the next one where j blends two).
// The positions are those of WalkLine, j steps from 0 (the product stays below 2^32 because it
// stays below sourceHeight << 16).
struct RowReads {
    uint32_t first, last;
};

RowReads ReadsOfRow(const PlaneSpan& w, uint32_t j) {
    if (j + 1 == w.destinationHeight) return {w.sourceHeight - 1, w.sourceHeight - 1};
    const uint32_t position = j * w.step;
    const uint32_t p = position >> 16;
    return {p, (position & 0xFFFFu) != 0 && p + 1 < w.sourceHeight ? p + 1 : p};
}

// A range of bytes of the frame.
struct Span {
    size_t begin, end;
    bool Overlaps(const Span& other) const { return begin < other.end && other.begin < end; }
};

// The source bytes that destination rows first to last read (taken as one range).
Span ReadsOf(const PlaneSpan& w, uint32_t first, uint32_t last) {
    return {w.sourceOffset + size_t{ReadsOfRow(w, first).first} * w.sourceWidth,
            w.sourceOffset + (size_t{ReadsOfRow(w, last).last} + 1) * w.sourceWidth};
}

// Within one frame, a plane made in this order never overwrites source bytes that a row made
// after it reads: the later rows of its run, the later runs (backward: the rows above), and the
// planes made after it (later). A row is written after the rows it reads were read (a row that
// overlaps them is staged), so its own reads do not count. Rows are taken to read all the source
// rows between their first and last, and the later planes their whole span, which can only
// refuse an order that was safe.
bool PlaneOrderIsSafe(const PlaneSpan& w, bool backward, uint32_t runsFrom, const Span& later) {
    bool safe = true;
    ForEachRun(w.destinationHeight, backward, runsFrom, [&](uint32_t begin, uint32_t end) {
        const Span above = backward && begin > 0 ? ReadsOf(w, 0, begin - 1) : Span{0, 0};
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

InPlaceOrder FindInPlaceOrder(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t destinationWidth,
                              uint32_t destinationHeight) {
    InPlaceOrder order{true, false, {0, 0, 0}};
    RescalePlan plan{};
    if (!PlanRescale(sourceWidth, sourceHeight, destinationWidth, destinationHeight, &plan)) {
        order.possible = false;
        return order;
    }
    PlaneSpan planes[3];
    int count = 0;
    for (int k = 0; k < 3; ++k) {
        if (!PlaneIsMade(plan, k)) continue;
        const PlaneGeometry& s = plan.from.planes[k];
        const PlaneGeometry& d = plan.to.planes[k];
        planes[count++] = {s.offset, d.offset, s.width, s.height, d.width, d.height, RescaleStep(s.height, d.height)};
    }
    const auto later = [&](int k, bool backward) {
        const int first = backward ? 0 : k + 1;
        const int last = backward ? k - 1 : count - 1;
        if (first > last) return Span{0, 0};
        return Span{planes[first].sourceOffset,
                    planes[last].sourceOffset + size_t{planes[last].sourceWidth} * planes[last].sourceHeight};
    };
    bool forward = true;
    for (int k = 0; k < count && forward; ++k) forward = PlaneOrderIsSafe(planes[k], false, 0, later(k, false));
    if (forward) return order;
    order.backward = true;
    for (int k = 0; k < count; ++k) {
        // The lowest row from which runs are safe; at the plane's height every row is single,
        // which is as good on a plane of no more than one run's rows.
        uint32_t low = 0;
        uint32_t high = planes[k].destinationHeight;
        if (!PlaneOrderIsSafe(planes[k], true, high, later(k, true))) {
            order.possible = false;
            return order;
        }
        if (high <= kRunRows) low = high;
        while (low < high) {
            const uint32_t middle = low + (high - low) / 2;
            if (PlaneOrderIsSafe(planes[k], true, middle, later(k, true))) {
                high = middle;
            } else {
                low = middle + 1;
            }
        }
        order.runsFrom[k] = high;
    }
    return order;
}
