// SPDX-License-Identifier: LGPL-2.1-or-later
#include "audio/subpacket_deinterleave.h"

#include "audio/byte_copy.h"

void DeinterleaveSubPackets(const uint8_t* in, uint8_t* out, int32_t h, int32_t codedFrameSize, int32_t s) {
    if (h <= 0 || codedFrameSize <= 0 || s <= 0) return;
    const int32_t n = codedFrameSize / s;
    if (n == 0) return;
    const size_t step = size_t(s);
    const size_t rowBytes = size_t(n) * step;
    // Walks the output in order, which keeps the stores sequential (much faster than scattered
    // stores of odd-sized sub-packets): each group of h output places holds place j of the even
    // rows, then of the odd rows. The areas do not overlap, so the copy order is not seen.
    uint8_t* target = out;
    for (int32_t j = 0; j < n; ++j) {
        const uint8_t* column = in + size_t(j) * step;
        for (int32_t r = 0; r < h; r += 2, target += step) CopyBytes(target, column + size_t(r) * rowBytes, step);
        for (int32_t r = 1; r < h; r += 2, target += step) CopyBytes(target, column + size_t(r) * rowBytes, step);
    }
}
