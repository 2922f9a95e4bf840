// SPDX-License-Identifier: LGPL-2.1-or-later
#include "video/rescaler/rescale_plan.h"

#include <cstddef>

namespace {

// Turns picture sizes into plane offsets and a pass order, touching no pixels. One layout routine
// serves both the decoder's arrangement and the packed one, and the planner runs it on the source
// and destination sizes before choosing the passes. The geometry is written only once all limits
// hold, so a refused size leaves the caller's struct as it was.
bool Describe(uint32_t width, uint32_t height, bool packed, PictureGeometry* geometry) {
    if (width > kMaxRescaleLineLength || height > kMaxRescaleLineLength) return false;
    const uint64_t lumaBytes = uint64_t{width} * height;
    const uint64_t chromaWidth = width >> 1;
    const uint64_t chromaHeight = height >> 1;
    const uint64_t chromaBytes = chromaWidth * chromaHeight;
    const uint64_t firstChroma = lumaBytes;
    // The two layouts differ only when rounding matters. A 5x5 picture has 25 luma bytes and 2x2
    // chroma planes, so the second chroma plane starts at 31 unpacked (25 + 25 / 4) and at 29
    // packed.
    const uint64_t secondChroma = packed ? lumaBytes + chromaBytes : lumaBytes + lumaBytes / 4;
    const uint64_t usedBytes = secondChroma + chromaBytes;
    // Tested in 64 bits before narrowing: no offset exceeds usedBytes, so the casts below lose
    // nothing.
    if (usedBytes > UINT32_MAX || usedBytes > SIZE_MAX) return false;
    geometry->planes[0] = {0, width, height};
    geometry->planes[1] = {static_cast<uint32_t>(firstChroma), static_cast<uint32_t>(chromaWidth),
                           static_cast<uint32_t>(chromaHeight)};
    geometry->planes[2] = {static_cast<uint32_t>(secondChroma), static_cast<uint32_t>(chromaWidth),
                           static_cast<uint32_t>(chromaHeight)};
    geometry->usedBytes = static_cast<uint32_t>(usedBytes);
    return true;
}

}  // namespace

bool DescribePicture(uint32_t width, uint32_t height, PictureGeometry* geometry) {
    return Describe(width, height, false, geometry);
}

bool DescribePackedPicture(uint32_t width, uint32_t height, PictureGeometry* geometry) {
    return Describe(width, height, true, geometry);
}

RescalePasses ChooseRescalePasses(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t destinationWidth,
                                  uint32_t destinationHeight) {
    const bool widthEqual = sourceWidth == destinationWidth;
    const bool heightEqual = sourceHeight == destinationHeight;
    if (widthEqual && heightEqual) return RescalePasses::Copy;
    if (heightEqual) return RescalePasses::RowsOnly;
    if (widthEqual) return RescalePasses::ColumnsOnly;
    // Both dimensions differ from here on, so the direction of the width alone decides: 640x480 to
    // 320x960 takes the columns first.
    if (sourceWidth < destinationWidth) return RescalePasses::RowsThenColumns;
    return RescalePasses::ColumnsThenRows;  // width shrinks; height grows or shrinks
}

bool PlanRescale(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t destinationWidth, uint32_t destinationHeight,
                 RescalePlan* plan) {
    *plan = RescalePlan{};
    if (!DescribePicture(sourceWidth, sourceHeight, &plan->from) ||
        !DescribePicture(destinationWidth, destinationHeight, &plan->to)) {
        return false;
    }
    plan->passes = ChooseRescalePasses(sourceWidth, sourceHeight, destinationWidth, destinationHeight);
    for (int k = 0; k < 3; ++k) {
        // Only the source is looked at here; PlaneIsMade adds the destination. A 1x1 source keeps
        // its luma plane active and both chroma planes inactive.
        plan->planeActive[k] = plan->from.planes[k].width != 0 && plan->from.planes[k].height != 0;
    }
    return true;
}
