// SPDX-License-Identifier: LGPL-2.1-or-later
// What the decoders' loop filters read of each macroblock, as the decoder holds it once the
// picture is decoded: which 4x4 luma blocks have edges to filter (coded ones, and those on an
// edge between 8x8 blocks whose vectors differ by more than 3 units), the coded blocks, the
// quantiser and whether the macroblock is intra or carries its DCs apart.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/rvenc/macroblock_coder.h"

namespace rvenc {

struct FilterFacts {
    int mbWidth = 0, mbHeight = 0;
    std::vector<uint16_t> deblock;     // 4x4 luma blocks with edges to filter, bit x + 4 * y
    std::vector<uint16_t> lumaCoded;   // the same layout
    std::vector<uint8_t> chromaCoded;  // U bits 0-3, V 4-7, bit x + 2 * y
    std::vector<uint8_t> quants;
    std::vector<uint8_t> intra;       // intra 4x4 or 16x16
    std::vector<uint8_t> separateDc;  // intra 16x16, or inter with its DCs in a block of their own
};

FilterFacts GatherFilterFacts(const PictureState& state);

// The edges between macroblock `index`'s 8x8 blocks and their left and top neighbours where
// the vectors differ by more than 3 units, as 4x4 block bits: `vertical` marks the blocks
// whose left edge that is, `horizontal` those whose top edge. Not at the picture's left edge,
// nor above the first row of the macroblock's slice (the decoder's one regard for slices: a
// left neighbour in the slice before counts).
struct MotionEdges {
    uint16_t vertical = 0, horizontal = 0;
};
MotionEdges MotionEdgesOf(const PictureState& state, int index);

}  // namespace rvenc
