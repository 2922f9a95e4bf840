// SPDX-License-Identifier: LGPL-2.1-or-later
// Where the planes of a 4:2:0 picture lie and which passes a size change takes. Shared by the
// scalar reference and the fast rescaler so that both read and write exactly the same bytes.
#pragma once

#include <cstdint>

// One plane: its first byte within the picture buffer and its size; rows are stored without gaps.
struct PlaneGeometry {
    uint32_t offset;
    uint32_t width;
    uint32_t height;
};

struct PictureGeometry {
    PlaneGeometry planes[3];  // luma, first chroma, second chroma
    uint32_t usedBytes;       // one past the last byte that any plane covers
};

// Longest line the 16.16 positions can address.
constexpr uint32_t kMaxRescaleLineLength = 65535;

// The picture layout the decoder's buffers use: chroma planes of (W >> 1) x (H >> 1) at W*H and
// W*H + (W*H) / 4. False when a side exceeds kMaxRescaleLineLength or the bytes do not fit in 32 bits.
bool DescribePicture(uint32_t width, uint32_t height, PictureGeometry* geometry);

// The intermediate picture between the two passes: the same planes stored back to back.
bool DescribePackedPicture(uint32_t width, uint32_t height, PictureGeometry* geometry);

enum class RescalePasses {
    Copy,             // sizes equal: the planes are copied
    RowsOnly,         // horizontal pass, source to destination
    ColumnsOnly,      // vertical pass, source to destination
    RowsThenColumns,  // horizontal pass into the intermediate picture (dW x sH), then vertical
    ColumnsThenRows,  // vertical pass into the intermediate picture (sW x dH), then horizontal
};

// Width first: a growing width takes the rows first; otherwise a growing height takes the
// columns first; when both shrink the columns go first, so the costlier horizontal pass runs on
// the fewer rows. The order is part of the result, since the intermediate is rounded to 8 bits.
RescalePasses ChooseRescalePasses(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t destinationWidth,
                                  uint32_t destinationHeight);

// Everything a rescale of one picture size to another takes from the sizes alone.
struct RescalePlan {
    RescalePasses passes;
    PictureGeometry from;     // the source picture
    PictureGeometry to;       // the destination picture
    // A plane whose source has no samples is left alone by both passes, so that the second pass
    // never reads an intermediate plane that the first one did not write.
    bool planeActive[3];
};

// False when a size is beyond the layout's limits (see DescribePicture).
bool PlanRescale(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t destinationWidth, uint32_t destinationHeight,
                 RescalePlan* plan);

// Plane k is made: its source has samples and its destination has room for some.
inline bool PlaneIsMade(const RescalePlan& plan, int k) {
    return plan.planeActive[k] && plan.to.planes[k].width != 0 && plan.to.planes[k].height != 0;
}
