// The loop the x86 kernels run along a row: blocks of `step` items from the row's start, then
// one last block that ends at the row's end and may redo items of the block before it (the
// same inputs give the same bytes). The row holds at least `step` items. Internal linkage: the
// files that include this are compiled for different instruction sets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "video/rescaler/rescale_kernels.h"

template <size_t step, typename Body>
static inline void ForEachBlock(size_t count, Body&& body) {
    size_t x = 0;
    for (; x + step <= count; x += step) body(x);
    if (x < count) body(count - step);
}

// The blend is symmetric (rescale_math.h): a row weight above 0x7FFF is the other row's weight
// 0xFFFF - f, which the two-multiply row blends need.
static inline void TakeSmallerWeight(const uint8_t*& rowA, const uint8_t*& rowB, uint32_t& fraction) {
    if (fraction > 0x7FFF) {
        std::swap(rowA, rowB);
        fraction = 0xFFFF - fraction;
    }
}

// The rows of a blend strip (BlendRowsFn): a weight of 0 copies the row, 0x8000 takes
// average(destination, rowA, rowB) and any other weight blend(destination, rowA, rowB, f) with
// f at most 0x7FFF.
template <typename Average, typename Blend>
static inline void ForEachBlendedRow(const RowStrip& strip, uint32_t width, const uint16_t* position,
                                     const uint16_t* fraction, Average&& average, Blend&& blend) {
    for (uint32_t r = 0; r < strip.rowCount; ++r) {
        uint8_t* destination = DestinationRow(strip, r);
        const uint8_t* rowA = SourceRow(strip, position[r]);
        uint32_t f = fraction[r];
        if (f == 0) {
            std::memcpy(destination, rowA, width);
            continue;
        }
        const uint8_t* rowB = rowA + strip.sourcePitch;
        if (f == 0x8000) {
            average(destination, rowA, rowB);
            continue;
        }
        TakeSmallerWeight(rowA, rowB, f);
        blend(destination, rowA, rowB, f);
    }
}
