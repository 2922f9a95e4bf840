// SPDX-License-Identifier: LGPL-2.1-or-later
#include "audio/sipr_reference.h"

#include "audio/sipr_nibbles.h"

namespace {

// `value` must be 0 to 15: for an even m it is ORed in unmasked, so a larger one would spill into
// the neighbouring high half.
void StoreUnit(uint8_t* data, size_t m, uint8_t value) {
    uint8_t& byte = data[m / 2];
    byte = (m & 1) ? uint8_t((byte & 0x0F) | (value << 4)) : uint8_t((byte & 0xF0) | value);
}

}  // namespace

uint8_t SiprUnitAt(const uint8_t* data, size_t m) {
    return (m & 1) ? uint8_t(data[m / 2] >> 4) : uint8_t(data[m / 2] & 0x0F);
}

void ReorderSiprNibblesByUnit(uint8_t* data, int32_t superBlockSize) {
    if (superBlockSize <= 0) return;
    // Doubled in 64 bits, as sizes from 2^30 up would overflow int32_t; 912 bytes give 1824 / 96 =
    // 19 units.
    const size_t b = size_t((2 * int64_t(superBlockSize)) / kSiprBlockCount);
    if (b == 0) return;
    for (const auto& pair : kSiprSwapPairs) {
        for (size_t i = 0; i < b; ++i) {
            const size_t p = pair[0] * b + i;
            const size_t q = pair[1] * b + i;
            // Both units are read before either store, or one value would be lost. With b = 19,
            // pair {0, 63} starts at units 0 and 1197, the latter the high half of byte 598.
            const uint8_t valueP = SiprUnitAt(data, p);
            const uint8_t valueQ = SiprUnitAt(data, q);
            StoreUnit(data, q, valueP);
            StoreUnit(data, p, valueQ);
        }
    }
}
