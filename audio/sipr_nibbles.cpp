#include "audio/sipr_nibbles.h"

#include <cstddef>

#include "audio/byte_copy.h"

const uint8_t kSiprSwapPairs[kSiprPairCount][2] = {
    {0, 63},  {1, 22},  {2, 44},  {3, 90},  {5, 81},  {7, 31},  {8, 86},  {9, 58},  {10, 36}, {12, 68},
    {13, 39}, {14, 73}, {15, 53}, {16, 69}, {17, 57}, {19, 88}, {20, 34}, {21, 71}, {24, 46}, {25, 94},
    {26, 54}, {28, 75}, {29, 50}, {32, 70}, {33, 92}, {35, 74}, {38, 85}, {40, 56}, {42, 87}, {43, 65},
    {45, 59}, {48, 79}, {49, 93}, {51, 89}, {55, 95}, {61, 76}, {67, 83}, {77, 80},
};

namespace {

uint8_t UnitAt(const uint8_t* data, size_t m) { return (m & 1) ? uint8_t(data[m / 2] >> 4) : uint8_t(data[m / 2] & 0x0F); }

void StoreUnit(uint8_t* data, size_t m, uint8_t value) {
    uint8_t& byte = data[m / 2];
    byte = (m & 1) ? uint8_t((byte & 0x0F) | (value << 4)) : uint8_t((byte & 0xF0) | value);
}

int32_t BlockUnits(int32_t superBlockSize) {
    if (superBlockSize <= 0) return 0;
    return int32_t((2 * int64_t(superBlockSize)) / kSiprBlockCount);
}

}  // namespace

void ReorderSiprNibblesByUnit(uint8_t* data, int32_t superBlockSize) {
    const size_t b = size_t(BlockUnits(superBlockSize));
    if (b == 0) return;
    for (const auto& pair : kSiprSwapPairs) {
        for (size_t i = 0; i < b; ++i) {
            const size_t p = pair[0] * b + i;
            const size_t q = pair[1] * b + i;
            const uint8_t valueP = UnitAt(data, p);
            const uint8_t valueQ = UnitAt(data, q);
            StoreUnit(data, q, valueP);
            StoreUnit(data, p, valueQ);
        }
    }
}

void ReorderSiprNibbles(uint8_t* data, int32_t superBlockSize) {
    const int32_t b = BlockUnits(superBlockSize);
    if (b == 0) return;
    if (b % 2 != 0) {
        ReorderSiprNibblesByUnit(data, superBlockSize);
        return;
    }
    // Every block starts and ends on a byte boundary, and the 38 pairs are disjoint.
    const size_t blockBytes = size_t(b / 2);
    for (const auto& pair : kSiprSwapPairs)
        SwapBytes(data + pair[0] * blockBytes, data + pair[1] * blockBytes, blockBytes);
}
