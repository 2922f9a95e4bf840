// SPDX-License-Identifier: LGPL-2.1-or-later
// Whole-block intra prediction of a 16x16 intra macroblock (its luma, and its 8x8 chroma
// blocks, which take DC where the luma is a plane), with the decoders' fallbacks when the
// neighbours above or to the left are not available.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rvenc {

enum class IntraMode : uint8_t { Dc = 0, Vertical = 1, Horizontal = 2, Plane = 3 };  // the coded 2-bit values

// Fills the size x size block at `dst` (inside its picture, neighbours at dst[-1] and
// dst[-stride]) with the prediction. `chroma` picks the chroma blocks' DC rule.
void PredictBlock(IntraMode mode, bool up, bool left, bool chroma, int size, uint8_t* dst, ptrdiff_t stride);

}  // namespace rvenc

namespace rvenc {

class Plane;

// The mode that predicts the 16x16 luma best, and its cost
// (sum of absolute differences); `recon` holds the decoded neighbours.
IntraMode ChooseIntraMode(const Plane& source, const Plane& recon, int x0, int y0, bool up, bool left);
int IntraCost(const Plane& source, const Plane& recon, int x0, int y0, bool up, bool left);

}  // namespace rvenc
