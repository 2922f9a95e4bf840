// SPDX-License-Identifier: LGPL-2.1-or-later
// 128-bit lane helpers of the SSE2 and SSSE3 kernels (SSE2 instructions only). Internal
// linkage: the files that include this are compiled for different instruction sets.
#pragma once

#include <emmintrin.h>

static inline __m128i Load(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
static inline void Store(void* p, __m128i v) { _mm_storeu_si128(static_cast<__m128i*>(p), v); }

// At f = 0x8000 the kernel is the average rounded down.
static inline __m128i AverageDown16(__m128i a, __m128i b) {
    return _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), _mm_set1_epi8(1)));
}

// Samples a, b and weights f in 16-bit lanes, each f at most 0x7FFF (the callers swap a and b
// above that): the two-multiply form of rescale_math.h, a + high half of f * (b - a) minus
// (low half ^ 0x8000 > a).
static inline __m128i BlendLanes8(__m128i a, __m128i b, __m128i f, __m128i signBit) {
    const __m128i d = _mm_sub_epi16(b, a);
    const __m128i high = _mm_mulhi_epi16(d, f);
    const __m128i carry = _mm_cmpgt_epi16(_mm_xor_si128(_mm_mullo_epi16(d, f), signBit), a);
    return _mm_sub_epi16(_mm_add_epi16(a, high), carry);
}
