// SPDX-License-Identifier: LGPL-2.1-or-later
#include "video/rescaler/rescale_reference.h"

#include <cstring>
#include <new>
#include <vector>

#include "video/rescaler/rescale_math.h"
#include "video/rescaler/rescale_plan.h"

// Resamples a picture in one or two passes, with a single line routine doing the work for both
// directions: rows use a step of 1, columns a step equal to the plane's width. The picture routine
// plans the sizes, obtains an intermediate buffer if both dimensions change, and only then runs
// the passes plane by plane. Source and destination must not overlap, since unchanged lines go
// through memcpy and the others are written while source samples are still to be read.
void ResampleLine(uint8_t* destination, uint32_t destinationLength, uint32_t destinationStep, const uint8_t* source,
                  uint32_t sourceLength, uint32_t sourceStep) {
    // Must come before the walk, which divides by the destination length, and before last is
    // computed, which would wrap for an empty source.
    if (destinationLength == 0 || sourceLength == 0) return;
    const uint32_t last = sourceLength - 1;
    WalkLine(sourceLength, destinationLength, [&](uint32_t i, uint32_t p, uint32_t f) {
        const uint32_t a = source[p * sourceStep];
        // Growing 2 samples to 5 has a step of 26214, so output 3 is at 78642: p = 1, already the
        // last sample, with f = 13106. Blending a with itself gives a back.
        const uint32_t b = p < last ? source[(p + 1) * sourceStep] : a;
        destination[i * destinationStep] = InterpolateSample(a, b, f);
    });
}

void ResampleRows(uint32_t rowCount, uint8_t* destination, uint32_t destinationLength, const uint8_t* source,
                  uint32_t sourceLength) {
    for (uint32_t r = 0; r < rowCount; ++r) {
        // Widened to size_t before multiplying, so that on 64-bit targets the row offset is not
        // cut to 32 bits.
        uint8_t* to = destination + size_t{r} * destinationLength;
        const uint8_t* from = source + size_t{r} * sourceLength;
        if (sourceLength == destinationLength) {
            if (destinationLength != 0) std::memcpy(to, from, destinationLength);
        } else {
            ResampleLine(to, destinationLength, 1, from, sourceLength, 1);
        }
    }
}

void ResampleColumns(uint32_t columnCount, uint8_t* destination, uint32_t destinationLength, const uint8_t* source,
                     uint32_t sourceLength) {
    if (sourceLength == destinationLength) {
        // With no gaps between rows, a plane of unchanged height is one contiguous block.
        const size_t bytes = size_t{columnCount} * destinationLength;
        if (bytes != 0) std::memcpy(destination, source, bytes);
        return;
    }
    // A column of no samples has nothing to read or write (and the plane may have no storage).
    if (destinationLength == 0 || sourceLength == 0) return;
    for (uint32_t c = 0; c < columnCount; ++c) {
        ResampleLine(destination + c, destinationLength, columnCount, source + c, sourceLength, columnCount);
    }
}

namespace {

void HorizontalPass(const uint8_t* source, const PictureGeometry& from, uint8_t* destination,
                    const PictureGeometry& to, const bool* planeActive) {
    for (int k = 0; k < 3; ++k) {
        // The flags come from the original source, not from this pass's input. Growing 1x8 to 4x16
        // gives an intermediate with 2x4 chroma planes although the source chroma has no samples;
        // testing the size of from would make the second pass resample planes the first one
        // skipped.
        if (!planeActive[k]) continue;
        const PlaneGeometry& s = from.planes[k];
        const PlaneGeometry& d = to.planes[k];
        // The row count is the source's, so both geometries must have the same plane heights;
        // equal widths turn this into a copy.
        ResampleRows(s.height, destination + d.offset, d.width, source + s.offset, s.width);
    }
}

void VerticalPass(const uint8_t* source, const PictureGeometry& from, uint8_t* destination,
                  const PictureGeometry& to, const bool* planeActive) {
    for (int k = 0; k < 3; ++k) {
        if (!planeActive[k]) continue;
        const PlaneGeometry& s = from.planes[k];
        const PlaneGeometry& d = to.planes[k];
        // The source width serves as the pitch on both sides, so the plane widths of the two
        // geometries must agree.
        ResampleColumns(s.width, destination + d.offset, d.height, source + s.offset, s.height);
    }
}

}  // namespace

bool RescalePictureReference(const uint8_t* source, uint32_t sourceWidth, uint32_t sourceHeight,
                             uint8_t* destination, uint32_t destinationWidth, uint32_t destinationHeight) {
    RescalePlan plan{};
    if (!PlanRescale(sourceWidth, sourceHeight, destinationWidth, destinationHeight, &plan)) return false;
    // The intermediate picture of two passes, packed: dW x sH rows first, sW x dH columns first.
    PictureGeometry between{};
    std::vector<uint8_t> intermediate;
    if (plan.passes == RescalePasses::RowsThenColumns || plan.passes == RescalePasses::ColumnsThenRows) {
        const bool rowsFirst = plan.passes == RescalePasses::RowsThenColumns;
        // The first pass changes one dimension only: 320x240 to 640x480 goes through 640x240, and
        // 640x480 to 320x240 through 640x240 as well.
        if (!DescribePackedPicture(rowsFirst ? destinationWidth : sourceWidth,
                                   rowsFirst ? sourceHeight : destinationHeight, &between)) {
            // The intermediate can be too large when both ends fit: 65535x100 to 100x50000 needs
            // 65535x50000 in between, whose planes exceed 32 bits.
            return false;
        }
        try {
            intermediate.resize(size_t{between.usedBytes} + 1);  // +1: never a null data() for size 0
        } catch (const std::bad_alloc&) {
            return false;
        }
    }
    switch (plan.passes) {
    case RescalePasses::Copy:
    case RescalePasses::RowsOnly:
        // Copy needs no pass of its own, since rows of equal length are copied as they stand.
        HorizontalPass(source, plan.from, destination, plan.to, plan.planeActive);
        break;
    case RescalePasses::ColumnsOnly:
        VerticalPass(source, plan.from, destination, plan.to, plan.planeActive);
        break;
    case RescalePasses::RowsThenColumns:
        // Both passes take the same packed geometry, so the second reads each plane at the offset
        // where the first wrote it.
        HorizontalPass(source, plan.from, intermediate.data(), between, plan.planeActive);
        VerticalPass(intermediate.data(), between, destination, plan.to, plan.planeActive);
        break;
    case RescalePasses::ColumnsThenRows:
        VerticalPass(source, plan.from, intermediate.data(), between, plan.planeActive);
        HorizontalPass(intermediate.data(), between, destination, plan.to, plan.planeActive);
        break;
    }
    return true;
}
