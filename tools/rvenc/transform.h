// SPDX-License-Identifier: LGPL-2.1-or-later
// The formats' 4x4 integer transform and quantiser. The inverse side is the decoders' own
// arithmetic, so the encoder's reconstruction is the decoded picture; the forward side only
// needs to be close.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rvenc {

// Coefficients are row-major: index row * 4 + column.
void InverseAdd(uint8_t* dst, ptrdiff_t stride, int16_t block[16]);  // clears the block
void InverseDcAdd(uint8_t* dst, ptrdiff_t stride, int dc);
// The 16x16 intra macroblock's block of luma DCs, back to the 16 DC values.
void InverseLumaDc(int16_t block[16]);
void InverseLumaDcOnly(int16_t block[16]);

// residual (pixels) -> coefficients on the scale InverseAdd undoes.
void Forward(const int residual[16], double out[16]);
// the 16 blocks' DC coefficients -> the DC block's coefficients on InverseLumaDc's scale.
void ForwardLumaDc(const double dc[16], double out[16]);

// The level whose dequantised value is nearest `value` (rounding toward zero by `deadzone`),
// limited to what the escape code reaches and what the decoder's 16-bit blocks hold.
int Quantise(double value, int step, double deadzone);
inline int16_t Dequantise(int level, int step) { return int16_t((level * step + 8) >> 4); }

}  // namespace rvenc
