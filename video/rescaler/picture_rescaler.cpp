#include "video/rescaler/picture_rescaler.h"

#include <algorithm>
#include <cstring>

#include "video/rescaler/rescale_kernels.h"
#include "video/rescaler/rescale_plan.h"

namespace {

constexpr uint32_t kNoRow = UINT32_MAX;

// How the rows of one plane are made. With one dimension unchanged the order of the passes
// makes no difference, so only a plane whose width and height both change in a rows-first
// picture takes the rows-first route.
enum class Route {
    // Each destination row blends two source rows with its weight (or takes one row as it
    // stands), then is resampled to the destination width. Equal heights take each row as it is.
    ColumnsFirst,
    // Each destination row blends two source rows already resampled to the destination width,
    // or is one of them; the resampled rows are kept in two slots.
    RowsFirst,
};

// How a row is resampled to the destination width.
enum class Horizontal : uint8_t { Copy, Double, Halve, Table };

// One plane of the picture: rows of width samples stored without gaps on both sides.
struct PlaneWork {
    Route route;
    Horizontal horizontal;
    const uint8_t* source;
    uint32_t sourceWidth, sourceHeight;
    uint8_t* destination;
    uint32_t destinationWidth, destinationHeight;
    const RowResampleTable* rows;  // the width pair's table, where it needs one
    const LinePositions* columns;  // the height pair's positions; null when the heights are equal
    size_t sourceOffset;           // where the planes lie in the frame, when made in place
    size_t destinationOffset;
};

// The source rows destination row j reads: first, and first + 1 when fraction is not 0.
struct RowSource {
    uint32_t first;
    uint32_t fraction;
    uint32_t Last() const { return fraction != 0 ? first + 1 : first; }
};

RowSource SourceOf(const PlaneWork& w, uint32_t j) {
    if (w.columns == nullptr) return {j, 0};
    const uint32_t p = w.columns->Position()[j];
    const uint32_t f = w.columns->Fraction()[j];
    // On the last source row the missing neighbour is the row itself, which blends to the row.
    return {p, p + 1 < w.sourceHeight ? f : 0};
}

size_t SourceBytes(const PlaneWork& w) { return size_t{w.sourceWidth} * w.sourceHeight; }

// The rows of a plane in the order they are made, as runs of rows each made top to bottom.
// Forward: one run, the whole plane. Backward: runs of kRunRows rows from the bottom of the plane
// up to row runsFrom, then the rows above it one by one, bottom to top. Runs keep the caches'
// prefetching, which single rows taken bottom to top defeat on large pictures.
constexpr uint32_t kRunRows = 128;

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

// A range of bytes of the frame.
struct Span {
    size_t begin, end;
    bool Overlaps(const Span& other) const { return begin < other.end && other.begin < end; }
};

// The source bytes that destination rows first to last read (taken as one range).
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
bool PlaneOrderIsSafe(const PlaneWork& w, bool backward, uint32_t runsFrom, const Span& later) {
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

// The order a picture is made in within its frame: forward (luma first) or backward (the second
// chroma plane first), with each plane's runsFrom for the backward order.
struct InPlaceOrder {
    bool possible;
    bool backward;
    uint32_t runsFrom[3];
};

InPlaceOrder FindInPlaceOrder(const PlaneWork* planes, int count) {
    InPlaceOrder order{true, false, {0, 0, 0}};
    const auto later = [&](int k, bool backward) {
        const int first = backward ? 0 : k + 1;
        const int last = backward ? k - 1 : count - 1;
        if (first > last) return Span{0, 0};
        return Span{planes[first].sourceOffset, planes[last].sourceOffset + SourceBytes(planes[last])};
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

// Makes the destination rows of a plane one at a time, in either order.
class PlaneStreamer {
public:
    PlaneStreamer(const RescaleKernels& kernels, uint8_t* slots, size_t slotWidth, uint8_t* rowBuffer, bool inPlace)
        : kernels_(kernels), slotStorage_(slots), slotWidth_(slotWidth), rowBuffer_(rowBuffer), inPlace_(inPlace) {}

    void Run(const PlaneWork& w, bool backward, uint32_t runsFrom) {
        slots_[0] = {kNoRow, nullptr, slotStorage_};
        slots_[1] = {kNoRow, nullptr, slotStorage_ + slotWidth_};
        if (w.route == Route::RowsFirst) {
            ForEachRun(w.destinationHeight, backward, runsFrom, [&](uint32_t begin, uint32_t end) {
                for (uint32_t j = begin; j < end; ++j) MakeRowRowsFirst(w, j, j + 1 < end);
            });
        } else {
            ForEachRun(w.destinationHeight, backward, runsFrom, [&](uint32_t begin, uint32_t end) {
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

    // rowCount rows resampled to the destination width; source row r at from + r * pitch.
    void ResampleRows(const PlaneWork& w, uint8_t* to, const uint8_t* from, size_t pitch, uint32_t rowCount) const {
        switch (w.horizontal) {
        case Horizontal::Copy:
            for (uint32_t r = 0; r < rowCount; ++r)
                std::memcpy(to + size_t{r} * w.destinationWidth, from + r * pitch, w.destinationWidth);
            break;
        case Horizontal::Double:
            kernels_.doubleRows(to, from, pitch, rowCount, w.sourceWidth);
            break;
        case Horizontal::Halve:
            kernels_.halveRows(to, from, pitch, rowCount, w.destinationWidth);
            break;
        case Horizontal::Table:
            kernels_.resampleRowsTable(to, from, pitch, rowCount, *w.rows);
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
        const uint16_t* position = w.columns != nullptr ? w.columns->Position() : nullptr;
        const uint16_t* fraction = w.columns != nullptr ? w.columns->Fraction() : nullptr;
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

    void MakeRowRowsFirst(const PlaneWork& w, uint32_t j, bool nextFollows) {
        const RowSource rows = SourceOf(w, j);
        const uint32_t width = w.destinationWidth;
        uint8_t* to = w.destination + size_t{j} * width;
        if (rows.fraction != 0) {
            const uint8_t* a = Fetch(w, rows.first, rows.first + 1);
            const uint8_t* b = FetchUpper(w, j, nextFollows, rows.first + 1, rows.first);
            kernels_.blendRows(to, a, b, width, rows.fraction);
        } else if (const uint8_t* cached = Cached(rows.first)) {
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
                kernels_.blendRows(rowBuffer_, rowA, rowB, w.sourceWidth, rows.fraction);
                ResampleRow(w, to, rowBuffer_);
            } else if (!Overlaps(w, j, rows)) {
                kernels_.blendRows(to, rowA, rowB, width, rows.fraction);
            } else {
                kernels_.blendRows(rowBuffer_, rowA, rowB, width, rows.fraction);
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

struct PictureRescaler::Prepared {
    RescalePlan plan;
    PlaneWork planes[3];  // the planes with samples on both sides, luma first
    int count;
    size_t slotWidth;
};

bool PictureRescaler::Prepare(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t destinationWidth,
                              uint32_t destinationHeight, Prepared* prepared) {
    RescalePlan& plan = prepared->plan;
    if (!PlanRescale(sourceWidth, sourceHeight, destinationWidth, destinationHeight, &plan)) return false;
    prepared->count = 0;
    size_t slotWidth = 0;
    size_t slotCount = 0;
    size_t rowBytes = 0;
    // Everything that may allocate happens here, before the first byte is written.
    {
        for (int k = 0; k < 3; ++k) {
            const PlaneGeometry& s = plan.from.planes[k];
            const PlaneGeometry& d = plan.to.planes[k];
            if (!plan.planeActive[k] || d.width == 0 || d.height == 0) continue;
            PlaneWork& w = prepared->planes[prepared->count++];
            w = PlaneWork{};
            w.sourceWidth = s.width;
            w.sourceHeight = s.height;
            w.destinationWidth = d.width;
            w.destinationHeight = d.height;
            w.sourceOffset = s.offset;
            w.destinationOffset = d.offset;
            const bool widthChanges = s.width != d.width;
            const bool heightChanges = s.height != d.height;
            w.route = plan.passes == RescalePasses::RowsThenColumns && widthChanges && heightChanges
                          ? Route::RowsFirst
                          : Route::ColumnsFirst;
            if (!widthChanges) {
                w.horizontal = Horizontal::Copy;
            } else if (d.width == 2 * s.width) {
                w.horizontal = Horizontal::Double;
            } else if (s.width == 2 * d.width) {
                w.horizontal = Horizontal::Halve;
            } else {
                w.horizontal = Horizontal::Table;
                w.rows = (k == 0 ? lumaRows_ : chromaRows_).Prepare(s.width, d.width);
                if (w.rows == nullptr) return false;
            }
            if (heightChanges) {
                LinePositions& columns = k == 0 ? lumaColumns_ : chromaColumns_;
                if (!columns.Prepare(s.height, d.height)) return false;
                w.columns = &columns;
            }
            // Rows-first keeps two resampled rows; a resampled row staged in place takes one.
            if (w.route == Route::RowsFirst || widthChanges) {
                slotWidth = std::max<size_t>(slotWidth, d.width);
                slotCount = std::max<size_t>(slotCount, w.route == Route::RowsFirst ? 2 : 1);
            }
            if (w.route == Route::ColumnsFirst && heightChanges) rowBytes = std::max<size_t>(rowBytes, s.width);
        }
        if (!slots_.Reserve(slotCount * slotWidth) || !rowBuffer_.Reserve(rowBytes)) return false;
    }
    prepared->slotWidth = slotWidth;
    return true;
}

bool PictureRescaler::Reserve(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t destinationWidth,
                              uint32_t destinationHeight) {
    Prepared prepared;
    return Prepare(sourceWidth, sourceHeight, destinationWidth, destinationHeight, &prepared);
}

bool PictureRescaler::RescalePicture(const uint8_t* source, uint32_t sourceWidth, uint32_t sourceHeight,
                                     uint8_t* destination, uint32_t destinationWidth, uint32_t destinationHeight) {
    Prepared prepared;
    if (!Prepare(sourceWidth, sourceHeight, destinationWidth, destinationHeight, &prepared)) return false;
    MakePlanes(prepared, source, destination);
    return true;
}

void PictureRescaler::MakePlanes(Prepared& prepared, const uint8_t* source, uint8_t* destination) {
    PlaneStreamer streamer(ActiveRescaleKernels(), slots_.data(), prepared.slotWidth, rowBuffer_.data(), false);
    for (int n = 0; n < prepared.count; ++n) {
        PlaneWork& w = prepared.planes[n];
        w.source = source + w.sourceOffset;
        w.destination = destination + w.destinationOffset;
        streamer.Run(w, false, 0);
    }
}

bool PictureRescaler::RescaleInPlace(uint8_t* frame, uint8_t* spare, size_t frameBytes, uint32_t sourceWidth,
                                     uint32_t sourceHeight, uint32_t destinationWidth, uint32_t destinationHeight) {
    Prepared prepared;
    if (!Prepare(sourceWidth, sourceHeight, destinationWidth, destinationHeight, &prepared)) return false;
    const uint64_t pictureBytes = uint64_t{destinationWidth} * destinationHeight * 3 / 2;
    if (prepared.plan.from.usedBytes > frameBytes || pictureBytes > frameBytes) return false;
    const size_t destinationBytes = static_cast<size_t>(pictureBytes);

    PlaneWork* planes = prepared.planes;
    const uint32_t sizes[4] = {sourceWidth, sourceHeight, destinationWidth, destinationHeight};
    if (!order_.valid || std::memcmp(order_.sizes, sizes, sizeof sizes) != 0) {
        order_.valid = false;
        std::memcpy(order_.sizes, sizes, sizeof sizes);
        const InPlaceOrder found = FindInPlaceOrder(planes, prepared.count);
        order_.possible = found.possible;
        order_.backward = found.backward;
        std::memcpy(order_.runsFrom, found.runsFrom, sizeof found.runsFrom);
        order_.valid = true;
    }
    if (!order_.possible) {
        // No order works within the frame: through spare, and copied back.
        MakePlanes(prepared, frame, spare);
        std::memcpy(frame, spare, destinationBytes);
        return true;
    }
    PlaneStreamer streamer(ActiveRescaleKernels(), slots_.data(), prepared.slotWidth, rowBuffer_.data(), true);
    for (int n = 0; n < prepared.count; ++n) {
        const int k = order_.backward ? prepared.count - 1 - n : n;
        PlaneWork& w = planes[k];
        w.source = frame + w.sourceOffset;
        w.destination = frame + w.destinationOffset;
        streamer.Run(w, order_.backward, order_.runsFrom[k]);
    }
    // The bytes no plane was made in come from spare, as a copy back from it would bring them.
    size_t at = 0;
    for (int n = 0; n < prepared.count; ++n) {
        const PlaneWork& w = planes[n];
        if (w.destinationOffset > at) std::memcpy(frame + at, spare + at, w.destinationOffset - at);
        at = w.destinationOffset + size_t{w.destinationWidth} * w.destinationHeight;
    }
    if (destinationBytes > at) std::memcpy(frame + at, spare + at, destinationBytes - at);
    return true;
}
