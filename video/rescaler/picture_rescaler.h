// SPDX-License-Identifier: LGPL-2.1-or-later
// Resamples a planar 4:2:0 picture between sizes with separable linear interpolation in 16.16
// fixed point. The scalar reference (rescale_reference.h, a library of its own that tests and
// benchmarks link) defines the result; this rescaler matches it byte for byte with the kernels
// of rescale_c.cpp and x86/. It makes each destination row as soon as the rows it needs are
// there (the rows-first passes through two resampled rows, the columns-first passes through one
// blended row), so it needs no intermediate picture.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/nothrow_storage.h"
#include "video/rescaler/in_place_order.h"
#include "video/rescaler/rescale_table.h"

class PictureRescaler {
public:
    // Makes room for rescaling sourceWidth x sourceHeight pictures to destinationWidth x
    // destinationHeight: the rows the passes stream through and the position tables, exactly
    // as that pair uses them. Called once for each pair a stream may use, it leaves room for all
    // of them, and rescaling between any of them allocates nothing. False when memory is short
    // or a size is beyond the layout's limits (a side above 65535, or planes past 32-bit offsets).
    bool Reserve(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t destinationWidth, uint32_t destinationHeight);

    // Reads the source picture at sourceWidth x sourceHeight and writes the whole destination
    // picture at destinationWidth x destinationHeight (its planes' bytes only); the buffers do not
    // overlap. False (nothing written) only when working storage for a pair that was not
    // reserved could not be obtained, or a size is beyond the layout's limits.
    bool RescalePicture(const uint8_t* source, uint32_t sourceWidth, uint32_t sourceHeight, uint8_t* destination,
                        uint32_t destinationWidth, uint32_t destinationHeight);

    // The step of a decoded picture: frame (frameBytes long) holds the picture at sourceWidth x
    // sourceHeight. On return its first (3 x destinationWidth x destinationHeight) / 2 bytes are
    // those that rescaling into spare and copying that many bytes back would leave: the
    // destination picture's planes, and between and behind them spare's bytes; a plane whose
    // source has no samples (the chroma of a source side of 1) is 128, black. Where the sizes allow an order of rows in which no source row is
    // overwritten before it is read, the picture is made within frame; otherwise through spare,
    // whose planes are then overwritten. Both buffers hold at least frameBytes, which covers both
    // pictures. Fails as RescalePicture does, or when frameBytes is too small; frame is then as
    // it was.
    bool RescaleInPlace(uint8_t* frame, uint8_t* spare, size_t frameBytes, uint32_t sourceWidth,
                        uint32_t sourceHeight, uint32_t destinationWidth, uint32_t destinationHeight);

private:
    struct Prepared;
    bool Prepare(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t destinationWidth, uint32_t destinationHeight,
                 Prepared* prepared);
    // Makes every plane of a prepared pair from source into destination (no overlap).
    void MakePlanes(Prepared& prepared, const uint8_t* source, uint8_t* destination);
    // Makes every plane within frame in order, and takes the bytes no plane covers from spare.
    void MakePlanesInPlace(Prepared& prepared, const InPlaceOrder& order, uint8_t* frame, const uint8_t* spare,
                           size_t destinationBytes);

    // The order RescaleInPlace found for the last size pair (it depends on the sizes alone).
    struct OrderMemo {
        uint32_t sizes[4];
        bool valid;
        InPlaceOrder order;
    };
    OrderMemo orderMemo_{};

    // The rows the planes stream through (plane_streamer.h): two slots of resampled rows (also
    // rows staged in place), then the blended row of the columns-first passes.
    ByteBuffer rows_;
    RowTableStorage lumaRowTable_;  // the row table of the last luma width pair
    RowTableStorage chromaRowTable_;
    LinePositions lumaVerticalPositions_;  // source rows and weights of the last luma height pair
    LinePositions chromaVerticalPositions_;
};
