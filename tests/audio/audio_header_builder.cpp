// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tests/audio/audio_header_builder.h"

namespace {

// Lays out a RealAudio header as bytes, with the codec data behind its length field.
// CodecDataFieldOffset fixes where that field lies, and BuildAudioHeader sizes the buffer from it,
// so both must agree on the version's layout.
void PutBigEndian(std::vector<uint8_t>& bytes, size_t offset, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[offset + i] = uint8_t(value >> (8 * (width - 1 - i)));
}

}  // namespace

size_t CodecDataFieldOffset(const AudioHeaderFields& fields) {
    // In version 4 the two texts push the field back: with lengths 4 and 4 it lies at 61 + 4 + 4 =
    // 69.
    const size_t inHeader = fields.version == 4 ? size_t(61) + fields.text1Length + fields.text2Length : size_t(74);
    return fields.prefixBytes + inHeader;
}

std::vector<uint8_t> BuildAudioHeader(const AudioHeaderFields& fields) {
    const size_t field = CodecDataFieldOffset(fields);
    std::vector<uint8_t> bytes(field + 4 + fields.codecData.size(), 0xEE);
    for (size_t i = 0; i < fields.prefixBytes; ++i) bytes[i] = 0;
    const size_t h = fields.prefixBytes;
    bytes[h] = 0x2E;
    bytes[h + 1] = 0x72;
    bytes[h + 2] = 0x61;
    bytes[h + 3] = 0xFD;
    PutBigEndian(bytes, h + 4, 0x0102, 2);
    PutBigEndian(bytes, h + 16, fields.version, 2);
    PutBigEndian(bytes, h + 18, 0x03040506, 4);
    PutBigEndian(bytes, h + 22, fields.flavor, 2);
    PutBigEndian(bytes, h + 24, uint32_t(fields.codedFrameSize), 4);
    PutBigEndian(bytes, h + 40, fields.subPacketCount, 2);
    PutBigEndian(bytes, h + 42, fields.rowBytes, 2);
    PutBigEndian(bytes, h + 44, fields.subPacketSize, 2);
    if (fields.version == 4) {
        bytes[h + 56] = fields.text1Length;
        // The second length byte follows the first text: with text1Length 4 it is at 61.
        bytes[h + 57 + fields.text1Length] = fields.text2Length;
    }
    // A stated length of 0 or more is written even when it differs from the data appended, so a
    // test can make the two disagree.
    const uint32_t stated = fields.statedLength >= 0 ? uint32_t(fields.statedLength) : uint32_t(fields.codecData.size());
    PutBigEndian(bytes, field, stated, 4);
    for (size_t i = 0; i < fields.codecData.size(); ++i) bytes[field + 4 + i] = fields.codecData[i];
    return bytes;
}
