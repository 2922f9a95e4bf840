// SPDX-License-Identifier: LGPL-2.1-or-later
// SSSE3 table kernel, compiled with SSSE3 enabled for this file only and run only when the
// processor supports it: each block of up to 16 outputs is gathered from a 16- or 32-byte window
// of the source row with byte shuffles (the blocks the row tables build, as the AVX2 kernel uses
// them two at a time) and blended with the two-multiply form of rescale_math.h. The other
// kernels of the SSSE3 level are the SSE2 ones, which it leaves in the table.
#include "video/rescaler/rescale_kernels.h"

#if defined(RMVB_RESCALE_X86)

#include <tmmintrin.h>

#include <cstring>

#include "video/rescaler/x86/block_rows.h"
#include "video/rescaler/x86/sse2_lanes.h"

namespace {

inline __m128i Gather(__m128i window, const uint8_t* indices) { return _mm_shuffle_epi8(window, Load(indices)); }

// One block: outputs j < count are valid. With only fractions 0 and 0x8000 the gathered bytes
// are averaged as they stand, without widening to 16-bit lanes.
template <bool wide, bool half>
inline __m128i ResampleBlock(const uint8_t* source, const ShuffleBlock& block) {
    const __m128i low = Load(source + block.windowStart);
    __m128i a = Gather(low, block.lowA);
    __m128i b = Gather(low, block.lowB);
    if (wide) {
        const __m128i high = Load(source + block.windowStart + 16);
        a = _mm_or_si128(a, Gather(high, block.highA));
        b = _mm_or_si128(b, Gather(high, block.highB));
    }
    if (half) return AverageDown16(a, b);
    const __m128i signBit = _mm_set1_epi16(static_cast<short>(0x8000));
    const __m128i zero = _mm_setzero_si128();
    const __m128i outLow =
        BlendLanes8(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero), Load(block.fraction), signBit);
    const __m128i outHigh =
        BlendLanes8(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero), Load(block.fraction + 8), signBit);
    return _mm_packus_epi16(outLow, outHigh);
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
        // Stores go in output order; each covers what the previous one wrote past its count.
        uint32_t k = 0;
        for (; k < full; ++k) Store(destination + blocks[k].outputStart, ResampleBlock<wide, half>(source, blocks[k]));
        for (; k < table.blockCount; ++k) {
            // Near the row's end only the valid bytes are stored.
            alignas(16) uint8_t staged[16];
            _mm_store_si128(reinterpret_cast<__m128i*>(staged), ResampleBlock<wide, half>(source, blocks[k]));
            std::memcpy(destination + blocks[k].outputStart, staged, blocks[k].count);
        }
    }
}

void ResampleRowsTableSsse3(const RowStrip& strip, const RowResampleTable& table) {
    ResampleRowsThroughBlocks<BlockRows>(strip, table);
}

}  // namespace

void UpgradeRescaleKernelsSsse3(RescaleKernels* kernels) { kernels->resampleRowsTable = ResampleRowsTableSsse3; }

#endif  // RMVB_RESCALE_X86
