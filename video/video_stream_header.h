// SPDX-License-Identifier: LGPL-2.1-or-later
// The RealVideo stream header as the container stores it (big-endian fields), read through a
// zeroed 48-byte working copy so that nothing past the host's bytes is ever read.
#pragma once

#include <cstdint>

#include "codecapi/video_codec_api.h"

constexpr int32_t kVideoHeaderMinBytes = 34;   // shorter headers cannot open a stream
constexpr int32_t kVideoHeaderCopyBytes = 48;  // nothing beyond this is used
constexpr uint32_t kSizeListMinVersion = 0x20200002;

// The first min(size, 48) header bytes; the rest stays 0.
struct VideoHeaderCopy {
    uint8_t bytes[kVideoHeaderCopyBytes];
};

// Reverses, in place, the big-endian fields at offsets 0, 12, 14, 16, 18, 22, 26 and 30;
// bytes 4 to 11 and 34 on stay as stored.
void ConvertVideoHeader(uint8_t* copy);

// Copies min(size, 48) bytes of data (size >= 0) into a zeroed copy and converts it.
VideoHeaderCopy MakeVideoHeaderCopy(const uint8_t* data, int32_t size);

// The fields of a converted copy that the decoder uses.
struct VideoStreamHeader {
    uint32_t codedFourcc;  // bytes 8 to 11, first character in the low byte
    uint16_t codedWidth;
    uint16_t codedHeight;
    uint32_t subFormat;
    uint32_t version;
};

VideoStreamHeader ReadVideoStreamHeader(const VideoHeaderCopy& copy);

VideoInitRecord BuildVideoInitRecord(const VideoStreamHeader& header);

// Only RV10, RV20 and RV30 streams from version 0x20200002 on get the size list.
bool NeedsSizeListMessage(const VideoStreamHeader& header);

// Bits 16 to 18 of subFormat, plus one: 1 to 8 pairs.
uint32_t SizeListPairCount(uint32_t subFormat);

// Fills 2 * pairCount values: the coded size, then 4 x header byte (32 + i). A byte that lies
// past the host's header is 0 in the copy, so its entry is sent as 0.
void FillSizeList(const VideoHeaderCopy& copy, const VideoStreamHeader& header, uint32_t pairCount, uint32_t* sizes);

// The picture sizes a stream header announces: its coded size and every pair of its size list.
struct AnnouncedSizes {
    uint32_t pairCount;
    uint32_t sizes[2 * kMaxSizeListPairs];  // width, height of each pair; a pair with a 0 announces nothing
};

// A header shorter than kVideoHeaderMinBytes (or none) announces nothing: it cannot open a stream.
AnnouncedSizes FindAnnouncedSizes(const uint8_t* data, int32_t size);
