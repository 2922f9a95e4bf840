// SPDX-License-Identifier: LGPL-2.1-or-later
// The loop the x86 kernels run along a row: blocks of `step` items from the row's start, then
// one last block that ends at the row's end and may redo items of the block before it (the
// same inputs give the same bytes). The row holds at least `step` items. Internal linkage: the
// files that include this are compiled for different instruction sets.
#pragma once

#include <cstddef>
#include <cstdint>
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

// One blended row (BlendRowFn) through a level's row loops: a weight of 0x8000 takes
// rows.Average(destination, rowA, rowB) and any other weight rows.Blend(destination, rowA, rowB,
// f) with f at most 0x7FFF.
template <typename Rows>
static inline void BlendOneRow(uint8_t* destination, const uint8_t* rowA, const uint8_t* rowB, uint32_t f,
                               const Rows& rows) {
    if (f == 0x8000) {
        rows.Average(destination, rowA, rowB);
        return;
    }
    TakeSmallerWeight(rowA, rowB, f);
    rows.Blend(destination, rowA, rowB, f);
}
