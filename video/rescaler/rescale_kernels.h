// SPDX-License-Identifier: LGPL-2.1-or-later
// Row kernels of the rescaler: one table of function pointers, filled level by level. It starts
// with the C kernels, and each instruction set the processor has (SSE2, then SSSE3, then AVX2)
// overwrites the entries it has kernels for. The SIMD files (x86/) share only this header and
// the x86/ helpers, whose functions have internal linkage or are out of line: an inline
// function with external linkage that they shared with the rest of the code could be emitted
// with AVX2 instructions and picked by the linker for every caller. SSE2 tails and short rows
// call the C kernels (kRescaleKernelsC, ResampleRowTailC), compiled for the baseline only;
// AVX2 short rows and SSSE3 rows without blocks call the SSE2 kernels (x86/rescale_sse2.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Up to 16 consecutive outputs of a row gathered with byte shuffles from a window of the
// source row: 16 bytes when the row grows, 32 bytes (two halves) when it shrinks, so that a
// shrinking row still fills most of a block. Outputs j < count are valid; the rest of a
// 16-byte store is overwritten by the next block. An index of 0x80 selects nothing, so the two
// halves' shuffles can be ORed.
struct ShuffleBlock {
    uint8_t lowA[16];       // source sample p of output j, from the window's first 16 bytes
    uint8_t highA[16];      // the same from its second 16 bytes (wide windows only)
    uint8_t lowB[16];       // its upper neighbour p + 1, or p itself on the row's last sample
    uint8_t highB[16];
    // f of output j, at most 0x7FFF: where f is above that, A and B trade places and this holds
    // 0xFFFF - f, which gives the same bytes since the kernel is symmetric.
    uint16_t fraction[16];
    uint16_t windowStart;   // first source sample of the window
    uint16_t outputStart;   // first output of the block
    uint8_t count;          // outputs the block stands for, 1 to 16
    uint8_t reserved[3];
};
static_assert(sizeof(ShuffleBlock) == 104, "ShuffleBlock layout");
static_assert(offsetof(ShuffleBlock, highA) == 16, "ShuffleBlock layout");
static_assert(offsetof(ShuffleBlock, lowB) == 32, "ShuffleBlock layout");
static_assert(offsetof(ShuffleBlock, fraction) == 64, "ShuffleBlock layout");
static_assert(offsetof(ShuffleBlock, windowStart) == 96, "ShuffleBlock layout");
static_assert(offsetof(ShuffleBlock, count) == 100, "ShuffleBlock layout");

// Source positions and fractions of one (source length, destination length) pair of rows, the
// same for every row of a plane. Plain pointers so that the kernels need no container code.
struct RowResampleTable {
    uint32_t sourceLength;       // at least 1
    uint32_t destinationLength;  // at least 1, differs from sourceLength
    const uint16_t* position;    // p of each output; the last output has sourceLength - 1
    const uint16_t* fraction;    // f of each output; 0 where p is the last sample
    uint32_t pairCount;          // leading outputs, not the last, whose p + 1 lies inside the row
    const ShuffleBlock* blocks;  // none when the source row is shorter than its window
    uint32_t blockCount;
    uint32_t wideWindows;        // 1: 32-byte windows (the row shrinks); 0: 16-byte windows
    uint32_t fullStoreBlockCount;  // leading blocks whose 16-byte store stays inside the row
    // 1: every fraction is 0 or 0x8000 (ratios such as 3:2), where the kernel is the average of
    // the two neighbours rounded down; with f = 0 a block's upper neighbour is the sample itself.
    uint32_t halfFractions;
};

// A strip of rows a kernel makes in one call: rowCount destination rows, row r at destination +
// r * destinationPitch, from source rows at source + n * sourcePitch (which rows n, each kernel
// says). The rows a call writes overlap none of the rows it reads.
struct RowStrip {
    uint8_t* destination;
    ptrdiff_t destinationPitch;
    const uint8_t* source;
    ptrdiff_t sourcePitch;
    uint32_t rowCount;
};

// Internal linkage, as everything the x86 files include (see the top of this file).
static inline uint8_t* DestinationRow(const RowStrip& strip, uint32_t r) {
    return strip.destination + static_cast<ptrdiff_t>(r) * strip.destinationPitch;
}
static inline const uint8_t* SourceRow(const RowStrip& strip, uint32_t n) {
    return strip.source + static_cast<ptrdiff_t>(n) * strip.sourcePitch;
}

// The rows of a blend strip (BlendRowsFn): a weight of 0 copies the row, any other weight
// blendRow(destination, rowA, rowB, width, f), a level's one-row blend.
template <typename BlendRow>
static inline void BlendStripByRows(const RowStrip& strip, uint32_t width, const uint16_t* position,
                                    const uint16_t* fraction, BlendRow&& blendRow) {
    // The strip held in locals: the rows' stores may alias it.
    const RowStrip rows = strip;
    uint8_t* destination = rows.destination;
    for (uint32_t r = 0; r < rows.rowCount; ++r, destination += rows.destinationPitch) {
        const uint8_t* rowA = SourceRow(rows, position[r]);
        const uint32_t f = fraction[r];
        if (f == 0) {
            std::memcpy(destination, rowA, width);
        } else {
            blendRow(destination, rowA, rowA + rows.sourcePitch, width, f);
        }
    }
}

// Each destination row of a vertical pass as a blend of two source rows, or a copy: row r
// blends source rows position[r] and position[r] + 1 with weight fraction[r] (1 to 0xFFFF), or
// copies row position[r] where fraction[r] is 0 (and then reads nothing of the row after it).
// width samples per row. The destination rows overlap no source row.
using BlendRowsFn = void (*)(const RowStrip& strip, uint32_t width, const uint16_t* position,
                             const uint16_t* fraction);
// One such row without the strip: rowA and rowB blended with weight fraction (1 to 0xFFFF).
// For the rows made one at a time, which need no per-row arrays or pitches.
using BlendRowFn = void (*)(uint8_t* destination, const uint8_t* rowA, const uint8_t* rowB, uint32_t width,
                            uint32_t fraction);
// The row kernels resample source row r into destination row r (the source rows a strip takes
// as they stand may skip rows: sourcePitch is then a multiple of the row's length).
// Through a table.
using ResampleRowsTableFn = void (*)(const RowStrip& strip, const RowResampleTable& table);
// Exact 2x growth of rows of sourceLength samples (at least 1).
using DoubleRowsFn = void (*)(const RowStrip& strip, uint32_t sourceLength);
// Exact 2:1 shrink to rows of destinationLength samples (at least 1): every fraction is 0.
using HalveRowsFn = void (*)(const RowStrip& strip, uint32_t destinationLength);

struct RescaleKernels {
    BlendRowsFn blendRows;
    BlendRowFn blendRow;
    ResampleRowsTableFn resampleRowsTable;
    DoubleRowsFn doubleRows;
    HalveRowsFn halveRows;
};

enum class RescaleLevel { C = 0, Sse2 = 1, Ssse3 = 2, Avx2 = 3 };

extern const RescaleKernels kRescaleKernelsC;
// Outputs first .. destinationLength - 1 of one row through a table, in C: the tail of the SIMD
// table kernels and the C table kernel's whole row.
void ResampleRowTailC(uint8_t* destination, const uint8_t* source, const RowResampleTable& table, uint32_t first);
#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define RMVB_RESCALE_X86 1
// Each level's entries over those of the levels below it.
void UpgradeRescaleKernelsSse2(RescaleKernels* kernels);
void UpgradeRescaleKernelsSsse3(RescaleKernels* kernels);
void UpgradeRescaleKernelsAvx2(RescaleKernels* kernels);
#endif

// The kernels in use: the best level the processor and the OS support, chosen on first use.
RescaleKernels ActiveRescaleKernels();
// The best level this machine can run.
RescaleLevel SupportedRescaleLevel();
// Test and benchmark hook: uses the requested level, or the supported one if that is lower.
// Returns the level now in use.
RescaleLevel SetRescaleLevel(RescaleLevel requested);
