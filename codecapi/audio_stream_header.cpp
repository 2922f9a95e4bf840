// SPDX-License-Identifier: LGPL-2.1-or-later
#include "codecapi/audio_stream_header.h"

#include <cstring>
#include <limits>

namespace {

constexpr size_t kVersion4TextsOffset = 56;
// Counted from the signature: the L1 byte at 56, L1 text bytes, the L2 byte, L2 text bytes and 3
// more bytes precede the field, so two 4-byte texts put it at 69.
constexpr size_t kVersion4LengthFieldBase = 61;  // + L1 + L2
constexpr size_t kVersion5LengthField = 74;

}  // namespace

int32_t FindAudioHeader(const uint8_t* data, int32_t size) {
    // Below 5 bytes no offset is examined (and size - 5 could not be formed for any size).
    if (data == nullptr || size < 5) return -1;
    for (int32_t i = 0; i <= size - 5; ++i) {
        if (data[i] == 0x2E && data[i + 1] == 0x72 && data[i + 2] == 0x61) return i;
    }
    return -1;
}

// Swaps in place, so a second call on the same copy would undo the first.
void ConvertAudioHeader(uint8_t* copy) {
    static const size_t k16BitFields[] = {4, 16, 22, 40, 42, 44};
    static const size_t k32BitFields[] = {18, 24};
    for (size_t offset : k16BitFields) ReverseField(copy + offset, 2);
    for (size_t offset : k32BitFields) ReverseField(copy + offset, 4);
}

// Expects a copy already passed through ConvertAudioHeader, because the fields are read in native
// order.
AudioStreamHeader ReadAudioStreamHeader(const uint8_t* copy) {
    AudioStreamHeader header{};
    header.headerVersion = NativeU16(copy + 16);
    header.flavor = NativeU16(copy + 22);
    header.codedFrameSize = int32_t(NativeU32(copy + 24));
    header.subPacketCount = NativeU16(copy + 40);
    header.subPacketSize = NativeU16(copy + 44);
    return header;
}

// Reads the untouched big-endian configuration rather than the converted copy; headerStart is the
// signature's offset within it.
CodecDataLocation LocateCodecData(const uint8_t* config, int32_t size, int32_t headerStart, uint32_t headerVersion) {
    CodecDataLocation location{};
    if (config == nullptr || size <= 0 || headerStart < 0 || headerStart >= size) return location;
    BigEndianReader reader(config, size_t(size));
    const size_t start = size_t(headerStart);
    size_t field = 0;
    if (headerVersion == 4) {
        const size_t l1 = reader.U8(start + kVersion4TextsOffset);
        const size_t l2 = reader.U8(start + kVersion4TextsOffset + 1 + l1);
        field = start + kVersion4LengthFieldBase + l1 + l2;
    } else if (headerVersion == 5) {
        field = start + kVersion5LengthField;
    } else {
        return location;
    }
    const uint32_t stated = reader.U32(field);
    // One check covers the text lengths and the length field. It must precede the subtraction
    // below, which would wrap if fewer than 4 bytes were left at field.
    if (!reader.ok()) return location;
    const uint32_t remaining = uint32_t(size_t(size) - field - 4);
    location.found = true;
    location.fieldOffset = uint32_t(field);
    location.data = config + field + 4;
    // With version 5, start 0 and size 100, the field is at 74 and 22 bytes remain, so a stated 30
    // becomes 22.
    location.length = stated < remaining ? stated : remaining;
    return location;
}

AudioConfigParse ParseAudioConfig(const uint8_t* config, int32_t size) {
    AudioConfigParse parse{};
    const int32_t start = FindAudioHeader(config, size);
    if (start < 0 || size - start < kAudioHeaderBytes) return parse;
    std::memcpy(parse.copy, config + start, kAudioHeaderBytes);
    ConvertAudioHeader(parse.copy);
    parse.header = ReadAudioStreamHeader(parse.copy);
    parse.codecData = LocateCodecData(config, size, start, parse.header.headerVersion);
    // When only the codec data is missing, ok is false although copy and header are already filled
    // in.
    parse.ok = parse.codecData.found;
    return parse;
}

bool SuperBlockSizeOf(const AudioStreamHeader& header, int32_t& superBlockSize) {
    if (header.codedFrameSize < 0) return false;
    const int64_t product = int64_t(header.subPacketCount) * int64_t(header.codedFrameSize);
    // Half the maximum is 1073741823, so 16 x 67108864 = 1073741824 is refused, leaving
    // superBlockSize unwritten. The 64-bit product cannot overflow, and a zero factor is accepted
    // with size 0.
    if (product > std::numeric_limits<int32_t>::max() / 2) return false;
    superBlockSize = int32_t(product);
    return true;
}
