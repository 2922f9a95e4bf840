// SPDX-License-Identifier: LGPL-2.1-or-later
// SSE2 row kernels, the baseline of the 32-bit build. The 16.16 kernel is computed exactly in
// 16-bit lanes: (0xFFFF - f) * a + f * b + 0x7FFF is split into high and low halves of the two
// products, and the carry out of the low halves plus the rounding term comes from two averages.
// Row blends, with one weight per row, take the two-multiply form derived in rescale_math.h
// (BlendLanes8). Rows too short for a vector, and the outputs a vector loop leaves, go to the C
// kernels.
#include "video/rescaler/x86/rescale_sse2.h"

#if defined(RMVB_RESCALE_X86)

#include <emmintrin.h>

#include <cstring>

#include "video/rescaler/x86/sse2_lanes.h"
#include "video/rescaler/x86/vector_blocks.h"

namespace {

// a, b: samples in 16-bit lanes; f and g = 0xFFFF - f: weights. Exact: the low halves x, y
// carry floor((x + y + 0x7FFF) / 0x10000) = floor((avg(x, y) + 16383) / 32768) into the result.
inline __m128i Interpolate8(__m128i a, __m128i b, __m128i f, __m128i g) {
    const __m128i high = _mm_add_epi16(_mm_mulhi_epu16(g, a), _mm_mulhi_epu16(f, b));
    const __m128i half = _mm_avg_epu16(_mm_mullo_epi16(g, a), _mm_mullo_epi16(f, b));
    const __m128i carry = _mm_srli_epi16(_mm_avg_epu16(half, _mm_set1_epi16(16382)), 14);
    return _mm_add_epi16(high, carry);
}

inline __m128i BlendBytes16(__m128i a, __m128i b, __m128i f, __m128i signBit) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i low = BlendLanes8(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), f, signBit);
    const __m128i high = BlendLanes8(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), f, signBit);
    return _mm_packus_epi16(low, high);
}

// The row loops of the SSE2 blends (BlendOneRow), for rows of at least 16 samples.
class LongRowsSse2 {
public:
    explicit LongRowsSse2(uint32_t width) : width_(width) {}
    void Average(uint8_t* destination, const uint8_t* rowA, const uint8_t* rowB) const {
        ForEachBlock<16>(width_, [&](size_t x) { Store(destination + x, AverageDown16(Load(rowA + x), Load(rowB + x))); });
    }
    void Blend(uint8_t* destination, const uint8_t* rowA, const uint8_t* rowB, uint32_t fraction) const {
        const __m128i signBit = _mm_set1_epi16(static_cast<short>(0x8000));
        const __m128i weight = _mm_set1_epi16(static_cast<short>(fraction));
        ForEachBlock<16>(width_, [&](size_t x) {
            Store(destination + x, BlendBytes16(Load(rowA + x), Load(rowB + x), weight, signBit));
        });
    }

private:
    uint32_t width_;
};

}  // namespace

void BlendRowSse2(uint8_t* destination, const uint8_t* rowA, const uint8_t* rowB, uint32_t width, uint32_t fraction) {
    if (width < 16) {
        kRescaleKernelsC.blendRow(destination, rowA, rowB, width, fraction);
        return;
    }
    BlendOneRow(destination, rowA, rowB, fraction, LongRowsSse2(width));
}

void BlendRowsSse2(const RowStrip& strip, uint32_t width, const uint16_t* position, const uint16_t* fraction) {
    if (width < 16) {
        kRescaleKernelsC.blendRows(strip, width, position, fraction);
        return;
    }
    const LongRowsSse2 rows(width);
    BlendStripByRows(strip, width, position, fraction,
                     [&](uint8_t* destination, const uint8_t* rowA, const uint8_t* rowB, uint32_t, uint32_t f) {
                         BlendOneRow(destination, rowA, rowB, f, rows);
                     });
}

namespace {

inline int LoadPair(const uint8_t* p) {
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

}  // namespace

void ResampleRowsTableSse2(const RowStrip& strip, const RowResampleTable& table) {
    const uint16_t* position = table.position;
    const uint16_t* fraction = table.fraction;
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    const __m128i ones = _mm_set1_epi16(-1);
    for (uint32_t r = 0; r < strip.rowCount; ++r) {
        uint8_t* destination = DestinationRow(strip, r);
        const uint8_t* source = SourceRow(strip, r);
        uint32_t i = 0;
        // Outputs whose two neighbours lie inside the row: one 16-bit load gathers both.
        for (; i + 8 <= table.pairCount; i += 8) {
            __m128i pairs = _mm_cvtsi32_si128(LoadPair(source + position[i]));
            pairs = _mm_insert_epi16(pairs, LoadPair(source + position[i + 1]), 1);
            pairs = _mm_insert_epi16(pairs, LoadPair(source + position[i + 2]), 2);
            pairs = _mm_insert_epi16(pairs, LoadPair(source + position[i + 3]), 3);
            pairs = _mm_insert_epi16(pairs, LoadPair(source + position[i + 4]), 4);
            pairs = _mm_insert_epi16(pairs, LoadPair(source + position[i + 5]), 5);
            pairs = _mm_insert_epi16(pairs, LoadPair(source + position[i + 6]), 6);
            pairs = _mm_insert_epi16(pairs, LoadPair(source + position[i + 7]), 7);
            const __m128i f = Load(fraction + i);
            const __m128i out = Interpolate8(_mm_and_si128(pairs, lowBytes), _mm_srli_epi16(pairs, 8), f,
                                             _mm_xor_si128(f, ones));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(destination + i), _mm_packus_epi16(out, out));
        }
        ResampleRowTailC(destination, source, table, i);
    }
}

void DoubleRowsSse2(const RowStrip& strip, uint32_t sourceLength) {
    const uint32_t s = sourceLength;
    if (s < 17) {
        kRescaleKernelsC.doubleRows(strip, sourceLength);
        return;
    }
    for (uint32_t r = 0; r < strip.rowCount; ++r) {
        uint8_t* destination = DestinationRow(strip, r);
        const uint8_t* source = SourceRow(strip, r);
        // Blocks of 16 pairs: samples k .. k + 16 give outputs 2k .. 2k + 31.
        ForEachBlock<16>(s - 1, [&](size_t k) {
            const __m128i a = Load(source + k);
            const __m128i half = AverageDown16(a, Load(source + k + 1));
            Store(destination + 2 * k, _mm_unpacklo_epi8(a, half));
            Store(destination + 2 * k + 16, _mm_unpackhi_epi8(a, half));
        });
        destination[2 * s - 2] = source[s - 1];
        destination[2 * s - 1] = source[s - 1];
    }
}

void HalveRowsSse2(const RowStrip& strip, uint32_t destinationLength) {
    const uint32_t d = destinationLength;
    if (d < 16) {
        kRescaleKernelsC.halveRows(strip, destinationLength);
        return;
    }
    const __m128i lowBytes = _mm_set1_epi16(0x00FF);
    for (uint32_t r = 0; r < strip.rowCount; ++r) {
        uint8_t* destination = DestinationRow(strip, r);
        const uint8_t* source = SourceRow(strip, r);
        const auto half16 = [&](size_t i) {
            const __m128i even0 = _mm_and_si128(Load(source + 2 * i), lowBytes);
            const __m128i even1 = _mm_and_si128(Load(source + 2 * i + 16), lowBytes);
            Store(destination + i, _mm_packus_epi16(even0, even1));
        };
        // Four vectors a step where the row allows: the loop costs as much as the work.
        if (d >= 64) {
            ForEachBlock<64>(d, [&](size_t i) {
                half16(i);
                half16(i + 16);
                half16(i + 32);
                half16(i + 48);
            });
        } else {
            ForEachBlock<16>(d, half16);
        }
        destination[d - 1] = source[2 * d - 1];  // the last output is the last source sample
    }
}

void UpgradeRescaleKernelsSse2(RescaleKernels* kernels) {
    *kernels = {BlendRowsSse2, BlendRowSse2, ResampleRowsTableSse2, DoubleRowsSse2, HalveRowsSse2};
}

#endif  // RMVB_RESCALE_X86
