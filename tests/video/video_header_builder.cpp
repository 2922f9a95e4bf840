// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tests/video/video_header_builder.h"

#include <algorithm>
#include <cstring>

namespace {

// Lays out a stream header at fixed offsets over a fill of 0xEE and cuts it to the requested size
// as the last step. The buffer holds at least 48 bytes until then, so a caller asking for 34 still
// leaves room for each write.
void PutBigEndian(std::vector<uint8_t>& bytes, size_t offset, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[offset + i] = uint8_t(value >> (8 * (width - 1 - i)));
}

}  // namespace

std::vector<uint8_t> BuildHeader(const HeaderFields& fields, size_t size) {
    std::vector<uint8_t> bytes(std::max<size_t>(size, 48), 0xEE);
    // The length field carries the requested size, so it agrees with the cut.
    PutBigEndian(bytes, 0, uint32_t(size), 4);
    std::memcpy(&bytes[4], "VIDO", 4);
    // The fourcc's lowest byte goes first, the reverse of PutBigEndian's order.
    for (int i = 0; i < 4; ++i) bytes[8 + i] = uint8_t(fields.codedFourcc >> (8 * i));
    PutBigEndian(bytes, 12, fields.codedWidth, 2);
    PutBigEndian(bytes, 14, fields.codedHeight, 2);
    PutBigEndian(bytes, 16, 12, 2);
    PutBigEndian(bytes, 18, 0x00180000, 4);
    PutBigEndian(bytes, 22, 0x00000000, 4);
    PutBigEndian(bytes, 26, fields.subFormat, 4);
    PutBigEndian(bytes, 30, fields.version, 4);
    std::memcpy(&bytes[34], fields.extraSizes, sizeof(fields.extraSizes));
    bytes.resize(size);
    return bytes;
}
