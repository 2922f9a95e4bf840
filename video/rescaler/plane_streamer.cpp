// SPDX-License-Identifier: LGPL-2.1-or-later
#include "video/rescaler/plane_streamer.h"

#include <algorithm>
#include <cstring>

#include "video/rescaler/in_place_order.h"

namespace {

constexpr uint32_t kNoRow = UINT32_MAX;
// The most rows one blend strip takes (their weights are staged on the stack).
constexpr uint32_t kStripRows = 64;

// The source rows destination row j reads: first, and first + 1 when fraction is not 0.
struct RowSource {
    uint32_t first;
    uint32_t fraction;
    uint32_t Last() const { return fraction != 0 ? first + 1 : first; }
};

RowSource SourceOf(const PlaneWork& w, uint32_t j) {
    if (w.verticalPositions == nullptr) return {j, 0};
    const uint32_t p = w.verticalPositions->Position()[j];
    const uint32_t f = w.verticalPositions->Fraction()[j];
    return {p, f};  // 0 on the last source row, whose missing neighbour is the row itself
}

// Makes the destination rows of a plane one at a time, in either order.
class PlaneStreamer {
public:
    PlaneStreamer(const RescaleKernels& kernels, uint8_t* slots, size_t slotWidth, uint8_t* rowBuffer, bool inPlace)
        : kernels_(kernels), slotStorage_(slots), slotWidth_(slotWidth), rowBuffer_(rowBuffer), inPlace_(inPlace) {}

    void Run(const PlaneWork& w, bool backward, uint32_t runsFrom) {
        slots_[0] = {kNoRow, nullptr, slotStorage_};
        slots_[1] = {kNoRow, nullptr, slotStorage_ + slotWidth_};
        if (w.route == Route::RowsFirst && w.destinationHeight != 2 * w.sourceHeight) {
            ForEachRun(w.destinationHeight, backward, runsFrom, [&](uint32_t begin, uint32_t end) {
                for (uint32_t j = begin; j < end; ++j) MakeRowRowsFirst(w, j, j + 1 < end);
            });
        } else if (w.route == Route::RowsFirst) {
            // Only 2x growth alternates taken rows and rows blended from them.
            ForEachRun(w.destinationHeight, backward, runsFrom, [&](uint32_t begin, uint32_t end) {
                for (uint32_t j = begin; j < end;) {
                    const uint32_t paired = MakePairedRows(w, j, end);
                    if (paired != 0) {
                        j += paired;
                    } else {
                        MakeRowRowsFirst(w, j, j + 1 < end);
                        ++j;
                    }
                }
            });
        } else {
            ForEachRun(w.destinationHeight, backward, runsFrom, [&](uint32_t begin, uint32_t end) {
                if (!inPlace_ && w.horizontal == Horizontal::Copy && w.verticalPositions != nullptr) {
                    // Only the height changes: every row of the run blended (or copied) in one call.
                    kernels_.blendRows({w.destination + size_t{begin} * w.destinationWidth,
                                        static_cast<ptrdiff_t>(w.destinationWidth), w.source,
                                        static_cast<ptrdiff_t>(w.sourceWidth), end - begin},
                                       w.destinationWidth, w.verticalPositions->Position() + begin,
                                       w.verticalPositions->Fraction() + begin);
                    return;
                }
                for (uint32_t j = begin; j < end;) {
                    const uint32_t taken = MakeTakenRows(w, j, end);
                    if (taken == 0) MakeRowColumnsFirst(w, j);
                    j += taken == 0 ? 1 : taken;
                }
            });
        }
    }

private:
    struct Slot {
        uint32_t row;         // the source row resampled here, kNoRow for none
        const uint8_t* data;  // its bytes: own, or a destination row that is exactly that row
        uint8_t* own;
    };

    static uint32_t Distance(uint32_t a, uint32_t b) {
        if (a == kNoRow) return kNoRow;
        return a > b ? a - b : b - a;
    }

    // rowCount rows resampled to the destination width, stored without gaps; source row r at
    // from + r * pitch.
    void ResampleRows(const PlaneWork& w, uint8_t* to, const uint8_t* from, size_t pitch, uint32_t rowCount,
                      size_t destinationPitch = 0) const {
        const RowStrip strip{to, static_cast<ptrdiff_t>(destinationPitch != 0 ? destinationPitch : w.destinationWidth),
                             from, static_cast<ptrdiff_t>(pitch), rowCount};
        switch (w.horizontal) {
        case Horizontal::Copy:
            for (uint32_t r = 0; r < rowCount; ++r) {
                std::memcpy(DestinationRow(strip, r), SourceRow(strip, r), w.destinationWidth);
            }
            break;
        case Horizontal::Double:
            kernels_.doubleRows(strip, w.sourceWidth);
            break;
        case Horizontal::Halve:
            kernels_.halveRows(strip, w.destinationWidth);
            break;
        case Horizontal::Table:
            kernels_.resampleRowsTable(strip, *w.rowTable);
            break;
        }
    }

    void ResampleRow(const PlaneWork& w, uint8_t* to, const uint8_t* from) const {
        ResampleRows(w, to, from, w.sourceWidth, 1);
    }

    // Destination rows from j on that take their source rows as they stand (fraction 0) at one
    // pitch and need no staging are resampled in one kernel call; returns how many (0: none).
    uint32_t MakeTakenRows(const PlaneWork& w, uint32_t j, uint32_t end) const {
        if (w.horizontal == Horizontal::Copy) return 0;
        const RowSource first = SourceOf(w, j);
        if (first.fraction != 0 || Overlaps(w, j, first)) return 0;
        // Equal heights take every row; otherwise the rows of fraction 0 at the first pair's stride.
        const uint16_t* position = w.verticalPositions != nullptr ? w.verticalPositions->Position() : nullptr;
        const uint16_t* fraction = w.verticalPositions != nullptr ? w.verticalPositions->Fraction() : nullptr;
        uint32_t stride = 0;
        uint32_t previous = first.first;
        uint32_t count = 1;
        for (; j + count < end; ++count) {
            const uint32_t row = j + count;
            const uint32_t p = position != nullptr ? position[row] : row;
            if (fraction != nullptr && fraction[row] != 0) break;
            if (count > 1 && p - previous != stride) break;
            if (inPlace_ && Overlaps(w, row, RowSource{p, 0})) break;
            stride = p - previous;
            previous = p;
        }
        ResampleRows(w, w.destination + size_t{j} * w.destinationWidth,
                     w.source + size_t{first.first} * w.sourceWidth, size_t{stride} * w.sourceWidth, count);
        return count;
    }

    // Rows first, where the destination rows from j on alternate between a source row taken as
    // it stands (consecutive source rows, none overlapping its row) and a blend of the two taken
    // rows around it, as at 2x growth: the taken rows are resampled straight into place in one
    // call, then the rows between them are blended from those in strips. Every source row the
    // rows read is read before any row between them is written, and the rows between read only
    // destination rows. Returns the rows made (0: fewer than two taken rows from j on). Only for
    // planes of twice the source height.
    uint32_t MakePairedRows(const PlaneWork& w, uint32_t j, uint32_t end) {
        const RowSource first = SourceOf(w, j);
        if (first.fraction != 0 || Overlaps(w, j, first)) return 0;
        uint32_t taken = 1;
        while (j + 2 * taken < end) {
            const uint32_t row = j + 2 * taken;
            const RowSource between = SourceOf(w, row - 1);
            const RowSource next = SourceOf(w, row);
            if (between.first != first.first + taken - 1 || between.fraction == 0) break;
            if (next.first != first.first + taken || next.fraction != 0 || Overlaps(w, row, next)) break;
            ++taken;
        }
        if (taken < 2) return 0;
        const size_t pairPitch = size_t{2} * w.destinationWidth;
        uint8_t* to = w.destination + size_t{j} * w.destinationWidth;
        ResampleRows(w, to, w.source + size_t{first.first} * w.sourceWidth, w.sourceWidth, taken, pairPitch);
        uint16_t position[kStripRows];
        uint16_t fraction[kStripRows];
        for (uint32_t done = 0; done + 1 < taken;) {
            const uint32_t count = std::min(taken - 1 - done, kStripRows);
            for (uint32_t r = 0; r < count; ++r) {
                position[r] = static_cast<uint16_t>(r);
                fraction[r] = static_cast<uint16_t>(SourceOf(w, j + 2 * (done + r) + 1).fraction);
            }
            kernels_.blendRows({to + (2 * size_t{done} + 1) * w.destinationWidth, static_cast<ptrdiff_t>(pairPitch),
                                to + 2 * size_t{done} * w.destinationWidth, static_cast<ptrdiff_t>(pairPitch), count},
                               w.destinationWidth, position, fraction);
            done += count;
        }
        // The last taken row stands resampled in its place, for the rows after it.
        Remember(first.first + taken - 1, to + (2 * size_t{taken} - 2) * w.destinationWidth, kNoRow);
        return 2 * taken - 1;
    }

    // A destination row that overlaps the source rows it reads is made aside and copied.
    bool Overlaps(const PlaneWork& w, uint32_t j, const RowSource& rows) const {
        if (!inPlace_) return false;
        const size_t writeBegin = w.destinationOffset + size_t{j} * w.destinationWidth;
        const size_t writeEnd = writeBegin + w.destinationWidth;
        const size_t readBegin = w.sourceOffset + size_t{rows.first} * w.sourceWidth;
        const size_t readEnd = w.sourceOffset + (size_t{rows.Last()} + 1) * w.sourceWidth;
        return writeBegin < readEnd && readBegin < writeEnd;
    }

    const uint8_t* Cached(uint32_t row) const {
        for (const Slot& slot : slots_) {
            if (slot.row == row) return slot.data;
        }
        return nullptr;
    }

    // The slot to give up for row: not the one holding keep, else an empty one or the one
    // farther from row.
    Slot& Victim(uint32_t row, uint32_t keep) {
        if (keep != kNoRow && slots_[0].row == keep) return slots_[1];
        if (keep != kNoRow && slots_[1].row == keep) return slots_[0];
        return Distance(slots_[0].row, row) >= Distance(slots_[1].row, row) ? slots_[0] : slots_[1];
    }

    // Source row `row` resampled to the destination width, keeping the slot of row `keep`.
    const uint8_t* Fetch(const PlaneWork& w, uint32_t row, uint32_t keep) {
        if (const uint8_t* cached = Cached(row)) return cached;
        Slot& slot = Victim(row, keep);
        ResampleRow(w, slot.own, w.source + size_t{row} * w.sourceWidth);
        slot.row = row;
        slot.data = slot.own;
        return slot.data;
    }

    // Remembers that source row `row`, resampled, stands in destination row `at`.
    void Remember(uint32_t row, const uint8_t* at, uint32_t keep) {
        Slot& slot = Victim(row, keep);
        slot.row = row;
        slot.data = at;
    }

    // The upper row of a rows-first blend. Where the next row made is that row exactly, it is
    // resampled straight into its place: no source row is read between the two writes, so the
    // order of the two writes does not matter.
    const uint8_t* FetchUpper(const PlaneWork& w, uint32_t j, bool nextFollows, uint32_t row, uint32_t keep) {
        if (const uint8_t* cached = Cached(row)) return cached;
        if (nextFollows) {
            const RowSource next = SourceOf(w, j + 1);
            if (next.first == row && next.fraction == 0 && !Overlaps(w, j + 1, next)) {
                uint8_t* at = w.destination + size_t{j + 1} * w.destinationWidth;
                ResampleRow(w, at, w.source + size_t{row} * w.sourceWidth);
                Remember(row, at, keep);
                return at;
            }
        }
        return Fetch(w, row, keep);
    }

    // Makes row j; nextFollows: row j + 1 is made next.
    void MakeRowRowsFirst(const PlaneWork& w, uint32_t j, bool nextFollows) {
        const RowSource rows = SourceOf(w, j);
        const uint32_t width = w.destinationWidth;
        uint8_t* to = w.destination + size_t{j} * width;
        if (rows.fraction != 0) {
            const uint8_t* a = Fetch(w, rows.first, rows.first + 1);
            const uint8_t* b = FetchUpper(w, j, nextFollows, rows.first + 1, rows.first);
            kernels_.blendRow(to, a, b, width, rows.fraction);
            return;
        }
        if (const uint8_t* cached = Cached(rows.first)) {
            if (cached != to) std::memcpy(to, cached, width);
        } else if (!Overlaps(w, j, rows)) {
            // Resampled straight into its place, which later rows may read as the slot.
            ResampleRow(w, to, w.source + size_t{rows.first} * w.sourceWidth);
            Remember(rows.first, to, kNoRow);
        } else {
            std::memcpy(to, Fetch(w, rows.first, kNoRow), width);
        }
    }

    void MakeRowColumnsFirst(const PlaneWork& w, uint32_t j) {
        const RowSource rows = SourceOf(w, j);
        const uint32_t width = w.destinationWidth;
        uint8_t* to = w.destination + size_t{j} * width;
        const uint8_t* rowA = w.source + size_t{rows.first} * w.sourceWidth;
        const bool widthChanges = w.horizontal != Horizontal::Copy;
        if (rows.fraction != 0) {
            const uint8_t* rowB = rowA + w.sourceWidth;
            if (widthChanges) {
                kernels_.blendRow(rowBuffer_, rowA, rowB, w.sourceWidth, rows.fraction);
                ResampleRow(w, to, rowBuffer_);
            } else if (!Overlaps(w, j, rows)) {
                kernels_.blendRow(to, rowA, rowB, width, rows.fraction);
            } else {
                kernels_.blendRow(rowBuffer_, rowA, rowB, width, rows.fraction);
                std::memcpy(to, rowBuffer_, width);
            }
        } else if (!widthChanges) {
            if (to != rowA) std::memmove(to, rowA, width);
        } else if (!Overlaps(w, j, rows)) {
            ResampleRow(w, to, rowA);
        } else {
            ResampleRow(w, slots_[0].own, rowA);
            std::memcpy(to, slots_[0].own, width);
        }
    }

    const RescaleKernels& kernels_;
    uint8_t* slotStorage_;
    size_t slotWidth_;
    uint8_t* rowBuffer_;
    bool inPlace_;
    Slot slots_[2] = {};
};

}  // namespace

void StreamPlane(const RescaleKernels& kernels, const StreamRows& rows, const PlaneWork& w, bool inPlace,
                 bool backward, uint32_t runsFrom) {
    PlaneStreamer streamer(kernels, rows.slots, rows.slotWidth, rows.blendedRow, inPlace);
    streamer.Run(w, backward, runsFrom);
}
