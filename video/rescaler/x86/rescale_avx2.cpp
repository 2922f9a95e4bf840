// SPDX-License-Identifier: LGPL-2.1-or-later
// AVX2 row kernels, compiled with AVX2 enabled for this file only and run only when the
// processor and the OS support it. Same exact 16-bit lane arithmetic as the SSE2 row blends (the
// two-multiply form derived in rescale_math.h); the table kernel gathers each block of up to 16
// outputs from a 16- or 32-byte window with byte shuffles.
// Rows too short for a full vector go to the SSE2 kernels.
#include "video/rescaler/rescale_kernels.h"

#if defined(RMVB_RESCALE_X86)

#include <immintrin.h>

#include <cstring>

#include "video/rescaler/x86/block_rows.h"
#include "video/rescaler/x86/rescale_sse2.h"
#include "video/rescaler/x86/vector_blocks.h"

namespace {

inline __m256i AverageDown32(__m256i a, __m256i b) {
    return _mm256_sub_epi8(_mm256_avg_epu8(a, b), _mm256_and_si256(_mm256_xor_si256(a, b), _mm256_set1_epi8(1)));
}

// Weights f of at most 0x7FFF (above that the callers swap a and b and take 0xFFFF - f): the
// two-multiply form of rescale_math.h, a + high half of f * (b - a) - (low half ^ 0x8000 > a).
inline __m256i BlendLanes16(__m256i a, __m256i b, __m256i f, __m256i signBit) {
    const __m256i d = _mm256_sub_epi16(b, a);
    const __m256i high = _mm256_mulhi_epi16(d, f);
    const __m256i carry = _mm256_cmpgt_epi16(_mm256_xor_si256(_mm256_mullo_epi16(d, f), signBit), a);
    return _mm256_sub_epi16(_mm256_add_epi16(a, high), carry);
}

// In-lane unpack and pack: the byte order comes back as it went in.
inline __m256i BlendBytes32(__m256i a, __m256i b, __m256i f, __m256i signBit) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i low = BlendLanes16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), f, signBit);
    const __m256i high = BlendLanes16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), f, signBit);
    return _mm256_packus_epi16(low, high);
}

inline __m256i Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
inline void Store(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
inline __m128i Load128(const void* p) { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
inline __m256i Load2x128(const void* low, const void* high) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(Load128(low)), Load128(high), 1);
}

// The row loops of the AVX2 blends (BlendOneRow), for rows of at least 32 samples.
class LongRowsAvx2 {
public:
    explicit LongRowsAvx2(uint32_t width) : width_(width) {}
    void Average(uint8_t* destination, const uint8_t* rowA, const uint8_t* rowB) const {
        ForEachBlock<32>(width_, [&](size_t x) { Store(destination + x, AverageDown32(Load(rowA + x), Load(rowB + x))); });
    }
    void Blend(uint8_t* destination, const uint8_t* rowA, const uint8_t* rowB, uint32_t fraction) const {
        const __m256i signBit = _mm256_set1_epi16(static_cast<short>(0x8000));
        const __m256i weight = _mm256_set1_epi16(static_cast<short>(fraction));
        ForEachBlock<32>(width_, [&](size_t x) {
            Store(destination + x, BlendBytes32(Load(rowA + x), Load(rowB + x), weight, signBit));
        });
    }

private:
    uint32_t width_;
};

void BlendRowAvx2(uint8_t* destination, const uint8_t* rowA, const uint8_t* rowB, uint32_t width, uint32_t fraction) {
    if (width < 32) {
        BlendRowSse2(destination, rowA, rowB, width, fraction);
        return;
    }
    BlendOneRow(destination, rowA, rowB, fraction, LongRowsAvx2(width));
}

void BlendRowsAvx2(const RowStrip& strip, uint32_t width, const uint16_t* position, const uint16_t* fraction) {
    if (width < 32) {
        BlendRowsSse2(strip, width, position, fraction);
        return;
    }
    const LongRowsAvx2 rows(width);
    BlendStripByRows(strip, width, position, fraction,
                     [&](uint8_t* destination, const uint8_t* rowA, const uint8_t* rowB, uint32_t, uint32_t f) {
                         BlendOneRow(destination, rowA, rowB, f, rows);
                     });
}

// Two blocks, one per 128-bit lane: 16 outputs each (count valid). With only fractions 0 and
// 0x8000 the gathered bytes are averaged as they stand, without widening to 16-bit lanes.
template <bool wide, bool half>
inline __m256i ResampleBlocks(const uint8_t* source, const ShuffleBlock& b0, const ShuffleBlock& b1) {
    const __m256i low = Load2x128(source + b0.windowStart, source + b1.windowStart);
    __m256i a = _mm256_shuffle_epi8(low, Load2x128(b0.lowA, b1.lowA));
    __m256i b = _mm256_shuffle_epi8(low, Load2x128(b0.lowB, b1.lowB));
    if (wide) {
        const __m256i high = Load2x128(source + b0.windowStart + 16, source + b1.windowStart + 16);
        a = _mm256_or_si256(a, _mm256_shuffle_epi8(high, Load2x128(b0.highA, b1.highA)));
        b = _mm256_or_si256(b, _mm256_shuffle_epi8(high, Load2x128(b0.highB, b1.highB)));
    }
    if (half) return AverageDown32(a, b);
    const __m256i signBit = _mm256_set1_epi16(static_cast<short>(0x8000));
    const __m256i zero = _mm256_setzero_si256();
    const __m256i fLow = Load2x128(b0.fraction, b1.fraction);
    const __m256i fHigh = Load2x128(b0.fraction + 8, b1.fraction + 8);
    const __m256i outLow = BlendLanes16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero), fLow, signBit);
    const __m256i outHigh =
        BlendLanes16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero), fHigh, signBit);
    return _mm256_packus_epi16(outLow, outHigh);
}

template <bool wide, bool half>
struct BlockRows {
    static void Run(const RowStrip& strip, const RowResampleTable& table);
};

template <bool wide, bool half>
void BlockRows<wide, half>::Run(const RowStrip& strip, const RowResampleTable& table) {
    const ShuffleBlock* blocks = table.blocks;
    const uint32_t full = table.fullStoreBlockCount;
    for (uint32_t r = 0; r < strip.rowCount; ++r) {
        uint8_t* destination = DestinationRow(strip, r);
        const uint8_t* source = SourceRow(strip, r);
        uint32_t k = 0;
        // Stores go in output order; each covers what the previous one wrote past its count.
        for (; k + 2 <= full; k += 2) {
            const __m256i out = ResampleBlocks<wide, half>(source, blocks[k], blocks[k + 1]);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + blocks[k].outputStart),
                             _mm256_castsi256_si128(out));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + blocks[k + 1].outputStart),
                             _mm256_extracti128_si256(out, 1));
        }
        for (; k < table.blockCount; ++k) {
            const __m256i out = ResampleBlocks<wide, half>(source, blocks[k], blocks[k]);
            if (k < full) {
                _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + blocks[k].outputStart),
                                 _mm256_castsi256_si128(out));
            } else {
                // Near the row's end only the valid bytes are stored.
                alignas(16) uint8_t staged[16];
                _mm_store_si128(reinterpret_cast<__m128i*>(staged), _mm256_castsi256_si128(out));
                std::memcpy(destination + blocks[k].outputStart, staged, blocks[k].count);
            }
        }
    }
}

void ResampleRowsTableAvx2(const RowStrip& strip, const RowResampleTable& table) {
    ResampleRowsThroughBlocks<BlockRows>(strip, table);
}

void DoubleRowsAvx2(const RowStrip& strip, uint32_t sourceLength) {
    const uint32_t s = sourceLength;
    if (s < 33) {
        DoubleRowsSse2(strip, sourceLength);
        return;
    }
    for (uint32_t r = 0; r < strip.rowCount; ++r) {
        uint8_t* destination = DestinationRow(strip, r);
        const uint8_t* source = SourceRow(strip, r);
        // Blocks of 32 pairs: samples k .. k + 32 give outputs 2k .. 2k + 63.
        ForEachBlock<32>(s - 1, [&](size_t k) {
            const __m256i a = Load(source + k);
            const __m256i half = AverageDown32(a, Load(source + k + 1));
            const __m256i low = _mm256_unpacklo_epi8(a, half);   // samples 0-7 | 16-23
            const __m256i high = _mm256_unpackhi_epi8(a, half);  // samples 8-15 | 24-31
            Store(destination + 2 * k, _mm256_permute2x128_si256(low, high, 0x20));
            Store(destination + 2 * k + 32, _mm256_permute2x128_si256(low, high, 0x31));
        });
        destination[2 * s - 2] = source[s - 1];
        destination[2 * s - 1] = source[s - 1];
    }
}

void HalveRowsAvx2(const RowStrip& strip, uint32_t destinationLength) {
    const uint32_t d = destinationLength;
    if (d < 32) {
        HalveRowsSse2(strip, destinationLength);
        return;
    }
    const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
    for (uint32_t r = 0; r < strip.rowCount; ++r) {
        uint8_t* destination = DestinationRow(strip, r);
        const uint8_t* source = SourceRow(strip, r);
        ForEachBlock<32>(d, [&](size_t i) {
            const __m256i even0 = _mm256_and_si256(Load(source + 2 * i), lowBytes);
            const __m256i even1 = _mm256_and_si256(Load(source + 2 * i + 32), lowBytes);
            // The in-lane pack interleaves the two halves by lanes; the permute puts them in order.
            Store(destination + i, _mm256_permute4x64_epi64(_mm256_packus_epi16(even0, even1), 0xD8));
        });
        destination[d - 1] = source[2 * d - 1];  // the last output is the last source sample
    }
}
}  // namespace

void UpgradeRescaleKernelsAvx2(RescaleKernels* kernels) {
    *kernels = {BlendRowsAvx2, BlendRowAvx2, ResampleRowsTableAvx2, DoubleRowsAvx2, HalveRowsAvx2};
}

#endif  // RMVB_RESCALE_X86
