// SPDX-License-Identifier: LGPL-2.1-or-later
// The slice headers of the two formats, with the picture's size: 4.0 codes it (standard sizes
// by index, others by the escape), 3.0 points into the size list of its stream header.
#pragma once

#include "tools/rvenc/bit_writer.h"
#include "tools/rvenc/macroblock_coder.h"

namespace rvenc {

struct SliceHeader {
    bool rv40 = true;
    PictureType type = PictureType::I;
    int quant = 0;
    int timeMs = 0;          // kept modulo 8192
    int width = 0, height = 0;
    bool sizeChanged = true; // 4.0 P/B: the size is sent only when it differs from the reference's
    int sizeIndex = 0;       // 3.0: 0 = the stream's size, n = the n-th listed one
    int listedSizes = 0;     // 3.0: how many the stream header lists
    int start = 0;           // first macroblock
};

void WriteSliceHeader(BitWriter& out, const SliceHeader& h);

// 4.0: the bits of one dimension (index, extra bit or escape bytes of value / 4).
void WriteDimension(BitWriter& out, int value, bool height);

}  // namespace rvenc
