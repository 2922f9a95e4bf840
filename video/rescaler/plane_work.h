// SPDX-License-Identifier: LGPL-2.1-or-later
// The planes of one size pair as the rescaler makes them: for each plane with samples on both
// sides, where it lies, how its rows are resampled and which tables they read, worked out once
// before the first byte is written. The plane streamer makes them and the in-place order is
// found from them, so both read the same rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "video/rescaler/rescale_plan.h"
#include "video/rescaler/rescale_table.h"

namespace rmvb {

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
    const RowResampleTable* rowTable;        // the width pair's table, where it needs one
    const LinePositions* verticalPositions;  // the height pair's positions; null when heights are equal
    size_t sourceOffset;                     // where the planes lie in the picture layout
    size_t destinationOffset;
};

// The source rows destination row j reads: first, and first + 1 when fraction is not 0.
struct RowSource {
    uint32_t first;
    uint32_t fraction;
    uint32_t Last() const { return fraction != 0 ? first + 1 : first; }
};

inline RowSource SourceOf(const PlaneWork& w, uint32_t j) {
    if (w.verticalPositions == nullptr) return {j, 0};
    // The fraction is 0 on the last source row, whose missing neighbour is the row itself.
    return {w.verticalPositions->Position()[j], w.verticalPositions->Fraction()[j]};
}

// The tables the planes of a size pair read, kept by their owner from pair to pair: preparing a
// pair rebuilds only what changed, and capacity once grown is kept.
struct PlaneTables {
    RowTableStorage lumaRowTable;  // the row table of the last luma width pair
    RowTableStorage chromaRowTable;
    LinePositions lumaVerticalPositions;  // source rows and weights of the last luma height pair
    LinePositions chromaVerticalPositions;
};

struct PreparedPlanes {
    RescalePlan plan;
    PlaneWork planes[3];  // the planes that are made (PlaneIsMade), luma first; no buffers yet
    int count;
    // The rows the planes stream through: slotCount slots of slotWidth bytes (resampled rows of
    // the rows-first route, a row staged in place), then the widest blended row of the
    // columns-first route.
    size_t slotWidth;
    size_t slotCount;
    size_t blendedRowBytes;

    size_t BlendedRowOffset() const { return slotCount * slotWidth; }
    size_t RowBytes() const { return BlendedRowOffset() + blendedRowBytes; }
};

// Plans the pair and describes its planes, preparing the tables they read. False when a size is
// beyond the layout's limits (see DescribePicture) or a table could not get its memory.
bool PreparePlanes(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t destinationWidth, uint32_t destinationHeight,
                   PlaneTables& tables, PreparedPlanes* prepared);

}  // namespace rmvb
