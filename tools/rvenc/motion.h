// SPDX-License-Identifier: LGPL-2.1-or-later
// A small motion search (a diamond over whole pixels, then the sub-pixel positions around the
// best one, judged on the decoders' own interpolation), and the prediction itself.
#pragma once

#include "tools/rvenc/frame.h"
#include "tools/rvenc/macroblock_coder.h"

namespace rvenc {

inline constexpr int kSearchRange = 24;  // whole pixels; the reference border must be wider
inline constexpr int kReferenceBorder = 48;

struct Search {
    MotionVector v;  // format units
    int cost = 0;    // sum of absolute differences of the luma
};

// The luma area at (x0, y0), width x height; the search also starts from `start`.
Search SearchMotion(bool rv40, const Plane& source, const Plane& reference, int x0, int y0, int width = 16,
                    int height = 16, MotionVector start = {});
// The reference's blocks at the vector into the luma area at (x, y) of `dst` and its chroma.
void PredictArea(bool rv40, const Frame& reference, Frame& dst, int x, int y, int width, int height, MotionVector v);
inline void PredictInter(bool rv40, const Frame& reference, Frame& dst, int mbX, int mbY, MotionVector v) {
    PredictArea(rv40, reference, dst, mbX * 16, mbY * 16, 16, 16, v);
}

}  // namespace rvenc
