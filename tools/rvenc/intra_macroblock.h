// SPDX-License-Identifier: LGPL-2.1-or-later
// Intra macroblocks: 16x16 (one mode for the whole block) or 4x4 (a mode per block, each
// predicted from the blocks decoded before it), whichever costs less for its quality.
#pragma once

#include "tools/rvenc/bit_writer.h"
#include "tools/rvenc/macroblock_coder.h"

namespace rvenc {

struct IntraCoding {
    MbType type = kIntra16x16;
    BitWriter body;  // what follows the type: modes, pattern, levels
    uint32_t codedBlocks = 0;  // the pattern written
};

// Codes macroblock `index` into the reconstruction and keeps its modes for the neighbours.
IntraCoding CodeIntra(PictureState& s, int index);

}  // namespace rvenc
