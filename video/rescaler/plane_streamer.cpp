#include "video/rescaler/plane_streamer.h"

#include <algorithm>
#include <cstring>

#include "video/rescaler/in_place_order.h"

namespace {

// The most destination rows one strip takes (the weights of a rows-first strip are staged on
// the stack).
constexpr uint32_t kMaxStripRows = 64;

// The source rows destination row j reads: first, and first + 1 when fraction is not 0 (it is 0
// on the last source row, whose missing neighbour is the row itself).
struct RowSource {
    uint32_t first;
    uint32_t fraction;
    uint32_t Last() const { return fraction != 0 ? first + 1 : first; }
};

RowSource SourceOf(const PlaneWork& w, uint32_t j) {
    if (w.verticalPositions == nullptr) return {j, 0};
    return {w.verticalPositions->Position()[j], w.verticalPositions->Fraction()[j]};
}

ptrdiff_t Pitch(uint32_t width) { return static_cast<ptrdiff_t>(width); }

// Makes the destination rows of a plane in strips: each kernel call takes as many rows as the
// strip buffer holds, so that short rows do not pay a call each.
class PlaneStreamer {
public:
    PlaneStreamer(const RescaleKernels& kernels, const StreamRows& rows, bool inPlace)
        : kernels_(kernels), strip_(rows.strip), stripBytes_(rows.stripBytes), inPlace_(inPlace) {}

    void Run(const PlaneWork& w, bool backward, uint32_t runsFrom) {
        ForEachRun(w.destinationHeight, backward, runsFrom, [&](uint32_t begin, uint32_t end) {
            for (uint32_t j = begin; j < end;) {
                j += w.route == Route::RowsFirst ? MakeStripRowsFirst(w, j, end) : MakeRowsColumnsFirst(w, j, end);
            }
        });
    }

private:
    // The strip's rows resampled to the destination width.
    void Resample(const PlaneWork& w, const RowStrip& strip) const {
        switch (w.horizontal) {
        case Horizontal::Copy:
            for (uint32_t r = 0; r < strip.rowCount; ++r) {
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

    uint8_t* DestinationOf(const PlaneWork& w, uint32_t j) const {
        return w.destination + size_t{j} * w.destinationWidth;
    }
    const uint8_t* SourceRowOf(const PlaneWork& w, uint32_t row) const {
        return w.source + size_t{row} * w.sourceWidth;
    }

    // A destination row that overlaps the source rows it reads cannot be written straight from
    // them in place.
    bool Overlaps(const PlaneWork& w, uint32_t j, const RowSource& rows) const {
        if (!inPlace_) return false;
        const size_t writeBegin = w.destinationOffset + size_t{j} * w.destinationWidth;
        const size_t writeEnd = writeBegin + w.destinationWidth;
        const size_t readBegin = w.sourceOffset + size_t{rows.first} * w.sourceWidth;
        const size_t readEnd = w.sourceOffset + (size_t{rows.Last()} + 1) * w.sourceWidth;
        return writeBegin < readEnd && readBegin < writeEnd;
    }

    // Destination rows from j on that take their source rows as they stand (fraction 0) at one
    // stride and overlap none of them: resampled straight into place in one call. Returns how
    // many (0: row j is not such a row), making them only when at least `least`.
    uint32_t MakeTakenRows(const PlaneWork& w, uint32_t j, uint32_t end, uint32_t least) const {
        const RowSource first = SourceOf(w, j);
        if (first.fraction != 0 || Overlaps(w, j, first)) return 0;
        // Equal heights take every row; otherwise the rows of fraction 0 at the first pair's stride.
        uint32_t stride = 0;
        uint32_t previous = first.first;
        uint32_t count = 1;
        for (; j + count < end; ++count) {
            const RowSource next = SourceOf(w, j + count);
            if (next.fraction != 0) break;
            if (count > 1 && next.first - previous != stride) break;
            if (Overlaps(w, j + count, next)) break;
            stride = next.first - previous;
            previous = next.first;
        }
        if (count < least) return 0;
        Resample(w, {DestinationOf(w, j), Pitch(w.destinationWidth), SourceRowOf(w, first.first),
                     static_cast<ptrdiff_t>(size_t{stride} * w.sourceWidth), count});
        return count;
    }

    // Rows first: the source rows a strip of destination rows reads are resampled into the strip
    // buffer in one call, then the destination rows are blended from them in one call. Every
    // source byte the strip reads is read before any of its rows is written.
    uint32_t MakeStripRowsFirst(const PlaneWork& w, uint32_t j, uint32_t end) {
        const uint32_t width = w.destinationWidth;
        const size_t capacityRows = stripBytes_ / width;  // at least 2
        const uint32_t first = SourceOf(w, j).first;
        uint32_t last = first;
        uint32_t count = 0;
        uint16_t position[kMaxStripRows];
        uint16_t fraction[kMaxStripRows];
        while (count < kMaxStripRows && j + count < end) {
            const RowSource rows = SourceOf(w, j + count);
            if (rows.Last() - first + 1 > capacityRows) break;
            position[count] = static_cast<uint16_t>(rows.first - first);
            fraction[count] = static_cast<uint16_t>(rows.fraction);
            last = rows.Last();
            ++count;
        }
        Resample(w, {strip_, Pitch(width), SourceRowOf(w, first), Pitch(w.sourceWidth), last - first + 1});
        kernels_.blendRows({DestinationOf(w, j), Pitch(width), strip_, Pitch(width), count}, width, position, fraction);
        return count;
    }

    // Columns first: a strip of destination rows blended from the source rows (or taken as they
    // stand), then resampled to the destination width.
    uint32_t MakeRowsColumnsFirst(const PlaneWork& w, uint32_t j, uint32_t end) {
        const bool widthChanges = w.horizontal != Horizontal::Copy;
        uint8_t* to = DestinationOf(w, j);
        if (w.verticalPositions == nullptr) {
            // Equal heights: each row as it stands.
            const uint8_t* from = SourceRowOf(w, j);
            if (!widthChanges) {
                if (to != from) std::memmove(to, from, w.destinationWidth);
                return 1;
            }
            if (const uint32_t taken = MakeTakenRows(w, j, end, 1)) return taken;
            // The row overlaps its source: made aside and copied.
            Resample(w, {strip_, Pitch(w.destinationWidth), from, Pitch(w.sourceWidth), 1});
            std::memcpy(to, strip_, w.destinationWidth);
            return 1;
        }
        // Taken rows go straight into place where there are several at one stride (a 2:1 shrink
        // takes the whole plane); single ones are copied within a strip like the blended rows.
        if (widthChanges) {
            if (const uint32_t taken = MakeTakenRows(w, j, end, 2)) return taken;
        }
        const uint32_t rowBytes = widthChanges ? w.sourceWidth : w.destinationWidth;
        const uint32_t count = static_cast<uint32_t>(
            std::min<size_t>({size_t{end - j}, std::max<size_t>(stripBytes_ / rowBytes, 1), size_t{kMaxStripRows}}));
        const uint16_t* position = w.verticalPositions->Position() + j;
        const uint16_t* fraction = w.verticalPositions->Fraction() + j;
        const RowStrip blended{strip_, Pitch(rowBytes), w.source, Pitch(w.sourceWidth), count};
        if (widthChanges) {
            kernels_.blendRows(blended, w.sourceWidth, position, fraction);
            Resample(w, {to, Pitch(w.destinationWidth), strip_, Pitch(w.sourceWidth), count});
        } else if (!inPlace_) {
            kernels_.blendRows({to, Pitch(w.destinationWidth), w.source, Pitch(w.sourceWidth), count},
                               w.destinationWidth, position, fraction);
        } else {
            // In place the rows are blended aside, then copied: a row may overlap what it reads.
            kernels_.blendRows(blended, w.destinationWidth, position, fraction);
            std::memcpy(to, strip_, size_t{count} * w.destinationWidth);
        }
        return count;
    }

    const RescaleKernels& kernels_;
    uint8_t* strip_;
    size_t stripBytes_;
    bool inPlace_;
};

}  // namespace

void StreamPlane(const RescaleKernels& kernels, const StreamRows& rows, const PlaneWork& w, bool inPlace,
                 bool backward, uint32_t runsFrom) {
    PlaneStreamer streamer(kernels, rows, inPlace);
    streamer.Run(w, backward, runsFrom);
}
