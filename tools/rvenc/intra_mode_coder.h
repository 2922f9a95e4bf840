// SPDX-License-Identifier: LGPL-2.1-or-later
// The sixteen modes of a 4x4 intra macroblock in the formats' codes, which depend on the modes
// already decoded around each block (and restrict the choice where a neighbour is missing).
#pragma once

#include <cstdint>

#include "tools/rvenc/bit_writer.h"

namespace rvenc {

// The modes of one macroblock and of its neighbours as the decoder keeps them: row 0 the bottom
// modes of the macroblock above, column 0 the right-hand modes of the one to the left; -1 where
// that macroblock is not decoded in this slice (the decoder's look above right of a row's last
// block never decides anything: only the first three blocks of a row start a pair).
// Macroblocks that are not 4x4 intra count as their 16x16 mode (intra) or 0.
struct ModeGrid {
    int8_t at[5][5];
    bool firstSliceRow = false;  // 4.0 codes the top modes on a slice's first row apart

    int8_t& Mode(int block) { return at[1 + block / 4][1 + block % 4]; }
    int8_t Mode(int block) const { return at[1 + block / 4][1 + block % 4]; }
};

// Whether `mode` can be coded for `block` once the blocks before it (raster order) are chosen.
bool CodableMode(bool rv40, const ModeGrid& grid, int block, int mode);

void WriteModes(bool rv40, const ModeGrid& grid, BitWriter& out);

}  // namespace rvenc
