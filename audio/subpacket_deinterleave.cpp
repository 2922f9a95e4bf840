#include "audio/subpacket_deinterleave.h"

#include <cstring>

void DeinterleaveSubPackets(const uint8_t* in, uint8_t* out, int32_t h, int32_t codedFrameSize, int32_t s) {
    if (h <= 0 || codedFrameSize <= 0 || s <= 0) return;
    const int32_t n = codedFrameSize / s;
    if (n == 0) return;
    const size_t step = size_t(s);
    const int32_t half = (h + 1) / 2;
    // Walks k = 0, 1, ... in order, row by row, so the formula's divisions leave the inner loop:
    // row r's place j lands at j * h + half * (r % 2) + r / 2.
    for (int32_t r = 0; r < h; ++r) {
        const uint8_t* source = in + size_t(r) * size_t(n) * step;
        uint8_t* target = out + size_t(half * (r % 2) + r / 2) * step;
        const size_t stride = size_t(h) * step;
        for (int32_t j = 0; j < n; ++j) std::memcpy(target + size_t(j) * stride, source + size_t(j) * step, step);
    }
}
