// SPDX-License-Identifier: LGPL-2.1-or-later
// The arithmetic every pass of the rescaler shares: the 16.16 step between output positions,
// the blend of two neighbouring samples, and the walk over a line's output positions with its
// rule that the last output is the last sample. The scalar reference, the C kernels, the row
// tables, the vertical positions and the in-place order all take their positions and weights
// from here; the x86 kernels compute the same blend in their lanes (the derivation below).
//
// Everything here has internal linkage, as in every header of the rescaler that a file compiled
// for a wider instruction set could include: an inline function with external linkage shared
// with such a file could be emitted with those instructions and picked by the linker for every
// caller.
#pragma once

#include <cstdint>

// Distance between consecutive output positions in 16.16 fixed point: one unsigned 32-bit
// division, remainder discarded. Lengths are below 65536, so the product cannot overflow.
static inline uint32_t RescaleStep(uint32_t sourceLength, uint32_t destinationLength) {
    return (sourceLength << 16) / destinationLength;
}

// The sample at fraction f (0 to 0xFFFF) between a and its upper neighbour b:
// ((0xFFFF - f) * a + f * b + 0x7FFF) >> 16. The weights add up to 0xFFFF, so f = 0 gives a and
// a constant line stays constant; the result always lies in 0 to 255.
//
// The SIMD row blends compute the same value with one weight and two multiplies. The formula is
// symmetric (a with f is b with 0xFFFF - f), so f can be taken to be at most 0x7FFF. Then
//     ((0xFFFF - f) * a + f * b + 0x7FFF) >> 16 = a + floor((f * (b - a) + 0x7FFF - a) / 0x10000).
// With d = b - a and f both fitting signed 16-bit lanes, f * d = H * 0x10000 + L, where H is the
// signed high half of the product (mulhi) and L, 0 to 0xFFFF, its low half (mullo). The floor is
// H plus a carry of 1 exactly when L + 0x7FFF - a >= 0x10000, that is when L > 0x8000 + a, which
// a signed 16-bit compare of L ^ 0x8000 with a decides. So the result is a + H - (L ^ 0x8000 > a)
// with the compare giving -1 for true. The general form (two samples, two weights each split in
// high and low halves) takes four multiplies.
static inline uint8_t InterpolateSample(uint32_t a, uint32_t b, uint32_t fraction) {
    return static_cast<uint8_t>(((0xFFFFu - fraction) * a + fraction * b + 0x7FFFu) >> 16);
}

// Walks the outputs of a line of destinationLength samples resampled from sourceLength samples
// (both at least 1), calling visit(i, p, f) for i = 0, 1, ...: p = position >> 16 is the source
// sample below output i and f = position & 0xFFFF the fraction towards p + 1, the position
// starting at 0 and advancing by the step. The last output is the last source sample
// (p = sourceLength - 1, f = 0). An output before it may also have p = sourceLength - 1 with
// f > 0 (a growing line); its upper neighbour is then the sample itself, never the byte after
// the line.
template <typename Visit>
static inline void WalkLine(uint32_t sourceLength, uint32_t destinationLength, Visit&& visit) {
    const uint32_t step = RescaleStep(sourceLength, destinationLength);
    uint32_t position = 0;
    for (uint32_t i = 0; i + 1 < destinationLength; ++i) {
        visit(i, position >> 16, position & 0xFFFFu);
        position += step;
    }
    visit(destinationLength - 1, sourceLength - 1, 0u);
}
