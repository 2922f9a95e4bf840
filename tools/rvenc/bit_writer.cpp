// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rvenc/bit_writer.h"

namespace rvenc {

// Packs bits into bytes, most significant first. Put opens a zeroed byte whenever used_ reaches a
// multiple of 8, and the other writing methods all go through it, so the two fields stay in step.
void BitWriter::Put(uint32_t value, int count) {
    for (int i = count - 1; i >= 0; --i) {
        if (used_ % 8 == 0) bytes_.push_back(0);
        if ((value >> i) & 1) bytes_.back() |= uint8_t(0x80 >> (used_ % 8));
        ++used_;
    }
}

void BitWriter::PutUnsignedGolomb(uint32_t value) {
    const uint64_t x = uint64_t(value) + 1;
    int top = 63;
    while (!((x >> top) & 1)) --top;
    // For 4, x is 101 in binary, giving 0 0 0 1 and the closing 1; zero is just the closing 1.
    for (int i = top - 1; i >= 0; --i) {
        Put(0, 1);
        Put(uint32_t((x >> i) & 1), 1);
    }
    Put(1, 1);
}

void BitWriter::PutSignedGolomb(int32_t value) {
    // 1 -> 1, -1 -> 2, 2 -> 3, -2 -> 4 ...
    const uint32_t code = value > 0 ? uint32_t(value) * 2 - 1 : uint32_t(-int64_t(value)) * 2;
    PutUnsignedGolomb(code);
}

void BitWriter::Append(const BitWriter& other) {
    // The other writer must be a different object, as used_ grows with each bit.
    for (size_t i = 0; i < other.used_; ++i) Put((other.bytes_[i / 8] >> (7 - i % 8)) & 1, 1);
}

void BitWriter::PadToByte() {
    while (used_ % 8) Put(0, 1);
}

}  // namespace rvenc
