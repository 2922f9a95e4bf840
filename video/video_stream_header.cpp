// SPDX-License-Identifier: LGPL-2.1-or-later
#include "video/video_stream_header.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "common/big_endian.h"
#include "common/fourcc.h"

// Turns a big-endian stream header into the values the codec is started with and the list of
// picture sizes. MakeVideoHeaderCopy comes first, since the readers expect fields already
// reversed; converting the same copy twice would restore the stored order. FindAnnouncedSizes runs
// these steps itself on a raw header.
void ConvertVideoHeader(uint8_t* copy) {
    for (int offset : {0, 18, 22, 26, 30}) ReverseField(copy + offset, 4);
    for (int offset : {12, 14, 16}) ReverseField(copy + offset, 2);
}

VideoHeaderCopy MakeVideoHeaderCopy(const uint8_t* data, int32_t size) {
    VideoHeaderCopy copy{};
    const int32_t count = std::min(size, kVideoHeaderCopyBytes);
    if (count > 0) std::memcpy(copy.bytes, data, size_t(count));
    ConvertVideoHeader(copy.bytes);
    return copy;
}

VideoStreamHeader ReadVideoStreamHeader(const VideoHeaderCopy& copy) {
    VideoStreamHeader header;
    header.codedFourcc = NativeU32(copy.bytes + 8);
    header.codedWidth = NativeU16(copy.bytes + 12);
    header.codedHeight = NativeU16(copy.bytes + 14);
    header.subFormat = NativeU32(copy.bytes + 26);
    header.version = NativeU32(copy.bytes + 30);
    return header;
}

VideoInitRecord BuildVideoInitRecord(const VideoStreamHeader& header) {
    VideoInitRecord record{};
    record.recordType = kVideoInitRecordType;
    record.codedWidth = header.codedWidth;
    record.codedHeight = header.codedHeight;
    record.subFormat = header.subFormat;
    record.outputType = kVideoInitOutputType;
    record.version = header.version;
    return record;
}

bool NeedsSizeListMessage(const VideoStreamHeader& header) {
    // The fourth character is the high byte and the third the next, so among codes ending in 0 the
    // third decides: RV40 compares above RV30 and gets no list.
    return header.codedFourcc <= fourcc::RV30 && header.version >= kSizeListMinVersion;
}

// The mask keeps the count within the size arrays: 0x00030000 gives 3 + 1 = 4 pairs.
uint32_t SizeListPairCount(uint32_t subFormat) { return ((subFormat >> 16) & 7) + 1; }

void FillSizeList(const VideoHeaderCopy& copy, const VideoStreamHeader& header, uint32_t pairCount, uint32_t* sizes) {
    sizes[0] = header.codedWidth;
    sizes[1] = header.codedHeight;
    // Starts at byte 34, just after the version field; with 8 pairs the last is byte 47, the end
    // of the copy. A byte of 44 means 176 pixels.
    for (uint32_t i = 2; i < 2 * pairCount; ++i) sizes[i] = 4u * copy.bytes[32 + i];
}

AnnouncedSizes FindAnnouncedSizes(const uint8_t* data, int32_t size) {
    AnnouncedSizes announced{};
    if (data == nullptr || size < kVideoHeaderMinBytes) return announced;
    const VideoHeaderCopy copy = MakeVideoHeaderCopy(data, size);
    const VideoStreamHeader header = ReadVideoStreamHeader(copy);
    // Read whatever the fourcc and version, without asking NeedsSizeListMessage.
    announced.pairCount = SizeListPairCount(header.subFormat);
    FillSizeList(copy, header, announced.pairCount, announced.sizes);
    return announced;
}
