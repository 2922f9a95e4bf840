// SPDX-License-Identifier: LGPL-2.1-or-later
// Undoing the sub-packet interleaving of COOK and ATRC super-blocks.
#pragma once

#include <cstddef>
#include <cstdint>

// The received super-block at `in` is h rows of n = codedFrameSize / s sub-packets of s bytes;
// sub-packet k (row r = k / n, place j = k % n) goes to output sub-packet
// j * h + ((h + 1) / 2) * (r % 2) + r / 2 at `out`. The two areas must not overlap. Nothing is
// copied when a value is 0 or below, or when s exceeds codedFrameSize (n = 0); when s does not
// divide codedFrameSize, the tail bytes of each area are left alone.
void DeinterleaveSubPackets(const uint8_t* in, uint8_t* out, int32_t h, int32_t codedFrameSize, int32_t s);

// The bytes DeinterleaveSubPackets writes at `out`: h x n x s, 0 when it copies nothing.
inline size_t DeinterleavedBytes(int32_t h, int32_t codedFrameSize, int32_t s) {
    if (h <= 0 || codedFrameSize <= 0 || s <= 0) return 0;
    return size_t(h) * size_t(codedFrameSize / s) * size_t(s);
}

// The output sub-packet number of received sub-packet k.
inline int32_t DeinterleavedIndex(int32_t k, int32_t h, int32_t n) {
    const int32_t r = k / n;
    const int32_t j = k % n;
    return j * h + ((h + 1) / 2) * (r % 2) + r / 2;
}
