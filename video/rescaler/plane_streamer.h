// Makes the destination rows of one plane of a picture from its source rows, in the order the
// rescaler asks for (forward, or the backward runs of an in-place order), within one frame or
// from one buffer into another, a strip of rows per kernel call. The strip buffer is the caller's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "video/rescaler/rescale_kernels.h"
#include "video/rescaler/rescale_table.h"

// How the rows of one plane are made. With one dimension unchanged the order of the passes
// makes no difference, so only a plane whose width and height both change in a rows-first
// picture takes the rows-first route.
enum class Route {
    // Each destination row blends two source rows with its weight (or takes one row as it
    // stands), then is resampled to the destination width. Equal heights take each row as it is.
    ColumnsFirst,
    // Each destination row blends two source rows already resampled to the destination width,
    // or is one of them.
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
    size_t sourceOffset;                     // where the planes lie in the frame, when made in place
    size_t destinationOffset;
};

// The strip buffer a plane streams through: the resampled source rows of a rows-first strip (at
// least two destination rows' worth), the blended rows of a columns-first strip (at least one
// source row), a row staged in place (one destination row).
struct StreamRows {
    uint8_t* strip;
    size_t stripBytes;
};

// Makes every destination row of w. inPlace: source and destination lie in one frame, at their
// offsets, and the order (backward, runsFrom) is one that FindInPlaceOrder found for them.
void StreamPlane(const RescaleKernels& kernels, const StreamRows& rows, const PlaneWork& w, bool inPlace,
                 bool backward, uint32_t runsFrom);
