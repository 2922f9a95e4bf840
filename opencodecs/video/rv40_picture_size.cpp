// SPDX-License-Identifier: LGPL-2.1-or-later
#include "opencodecs/video/rv40_picture_size.h"

namespace opencodecs {
namespace {

// Most significant bit first; a read past the end fails and stays failed.
class BitReader {
public:
    BitReader(const uint8_t* bytes, uint32_t length) : bytes_(bytes), bits_(uint64_t(length) * 8) {}

    uint32_t Read(int count) {
        uint32_t value = 0;
        for (int i = 0; i < count; ++i) {
            if (position_ >= bits_) {
                failed_ = true;
                return 0;
            }
            value = (value << 1) | ((bytes_[position_ >> 3] >> (7 - (position_ & 7))) & 1u);
            ++position_;
        }
        return value;
    }
    bool Failed() const { return failed_; }

private:
    const uint8_t* bytes_;
    uint64_t bits_;
    uint64_t position_ = 0;
    bool failed_ = false;
};

// The standard sizes; a negative entry takes one more bit to choose between two, a 0 entry
// sends the size itself in bytes of a quarter, continued while a byte is 0xFF.
constexpr int kWidths[] = {160, 172, 240, 320, 352, 640, 704, 0};
constexpr int kHeights[] = {120, 132, 144, 240, 288, 480, -8, -10, 180, 360, 576, 0};
// Far beyond any picture a stream may have; stops a run of 0xFF bytes early.
constexpr uint32_t kLongestSide = 1u << 20;

uint32_t ReadDimension(BitReader& bits, const int* table) {
    int value = table[bits.Read(3)];
    if (value < 0) value = table[int(bits.Read(1)) - value];
    if (value != 0) return uint32_t(value);
    uint32_t side = 0;
    uint32_t byte = 0;
    do {
        byte = bits.Read(8);
        side += byte << 2;
    } while (byte == 0xFF && !bits.Failed() && side < kLongestSide);
    return side;
}

uint32_t Little32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

uint32_t Big32(const uint8_t* at) {
    return uint32_t(at[0]) << 24 | uint32_t(at[1]) << 16 | uint32_t(at[2]) << 8 | uint32_t(at[3]);
}

}  // namespace

CodedPictureSize Rv40FirstSliceSize(const uint8_t* segmentTable, uint32_t segmentCount, const uint8_t* payload,
                                    uint32_t length) {
    CodedPictureSize size;
    if (segmentTable == nullptr || segmentCount == 0 || payload == nullptr) return size;
    // The decoder reads the offset little-endian when the entry's first word is 1.
    const uint32_t offset = Little32(segmentTable) == 1 ? Little32(segmentTable + 4) : Big32(segmentTable + 4);
    if (offset >= length) return size;
    BitReader bits(payload + offset, length - offset);
    if (bits.Read(1) != 0) return size;
    const uint32_t type = bits.Read(2);
    bits.Read(5);  // quantiser
    if (bits.Read(2) != 0) return size;
    bits.Read(2 + 1 + 13);  // code set, a bit not read, time stamp
    if (type > 1 && bits.Read(1) == 1) {
        size.sameAsReference = true;
    } else {
        size.width = ReadDimension(bits, kWidths);
        size.height = ReadDimension(bits, kHeights);
    }
    size.known = !bits.Failed();
    return size;
}

}  // namespace opencodecs
