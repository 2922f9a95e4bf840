// SPDX-License-Identifier: LGPL-2.1-or-later
// The decoders' sub-pixel prediction, sample for sample: 4.0 at quarter pixels (6-tap filters,
// a 4-sample average at the (3, 3) position, chroma in eighths with its rounding bias), 3.0 at
// third pixels (4-tap filters and their 2-D products, chroma in eighths).
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/rvenc/frame.h"
#include "tools/rvenc/macroblock_coder.h"

namespace rvenc {

// The width x height luma block whose top-left sample lies at (x, y) + `v` (format units) in `ref`.
void PredictLuma(bool rv40, const Plane& ref, int x, int y, MotionVector v, uint8_t* dst, ptrdiff_t stride, int width,
                 int height);
// The chroma block at (x, y) of a chroma plane for luma vector `v`.
void PredictChroma(bool rv40, const Plane& ref, int x, int y, MotionVector v, uint8_t* dst, ptrdiff_t stride, int width,
                   int height);

}  // namespace rvenc
