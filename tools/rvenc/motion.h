// SPDX-License-Identifier: LGPL-2.1-or-later
// A small motion search over whole, even pixel offsets (their chroma offsets are whole too, so
// the prediction is a copy in both decoders), and the prediction itself.
#pragma once

#include "tools/rvenc/frame.h"

namespace rvenc {

inline constexpr int kSearchRange = 24;  // pixels; the reference border must be wider
inline constexpr int kReferenceBorder = 48;

struct Search {
    int dx = 0, dy = 0;  // pixels
    int cost = 0;        // sum of absolute differences of the luma
};

Search SearchMotion(const Plane& source, const Plane& reference, int x0, int y0);
// Copies the reference's blocks at the offset into the macroblock of `dst`.
void PredictInter(const Frame& reference, Frame& dst, int mbX, int mbY, int dx, int dy);

}  // namespace rvenc
