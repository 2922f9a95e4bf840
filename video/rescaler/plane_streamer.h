// SPDX-License-Identifier: LGPL-2.1-or-later
// Makes the destination rows of one plane of a picture from its source rows, in the order the
// rescaler asks for (forward, or the backward runs of an in-place order), within one frame or
// from one buffer into another. The rows it streams through are the caller's.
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
    size_t sourceOffset;                     // where the planes lie in the frame, when made in place
    size_t destinationOffset;
};

// The rows a plane streams through: two slots of slotWidth bytes (resampled rows of the
// rows-first route, and a row staged in place), and the widest blended row of the columns-first
// route.
struct StreamRows {
    uint8_t* slots;
    size_t slotWidth;
    uint8_t* blendedRow;
};

// Makes every destination row of w. inPlace: source and destination lie in one frame, at their
// offsets, and the order (backward, runsFrom) is one that FindInPlaceOrder found for them.
void StreamPlane(const RescaleKernels& kernels, const StreamRows& rows, const PlaneWork& w, bool inPlace,
                 bool backward, uint32_t runsFrom);
