// SPDX-License-Identifier: LGPL-2.1-or-later
// Prediction of one 4x4 block of a 4x4 intra macroblock (luma, and the chroma blocks that take
// the mode of the luma block at their place), with the decoders' stand-ins for neighbours that
// are not there.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rvenc {

// The coded mode values.
enum Intra4x4Mode : int8_t {
    kDc4x4 = 0, kVertical4x4, kHorizontal4x4, kDownRight4x4, kDownLeft4x4,
    kVerticalRight4x4, kVerticalLeft4x4, kHorizontalUp4x4, kHorizontalDown4x4
};
inline constexpr int kIntra4x4Modes = 9;

// Which neighbours of the block the decoder takes as decoded: the row above, the column to the
// left, the left column's continuation below the block, and the four samples above and right.
struct BlockEdges {
    bool up = false, left = false, down = false, right = false;
};

// Whether the mode predicts from decoded samples only: the decoders fall back from vertical,
// horizontal and DC to what is there, while the other modes read above and left alike.
bool UsableMode(int mode, const BlockEdges& edges);

// Fills the 4x4 block at `dst` (neighbours at dst[-1] and dst[-stride]) as the decoder does.
void Predict4x4(int mode, const BlockEdges& edges, uint8_t* dst, ptrdiff_t stride);

}  // namespace rvenc
