// SPDX-License-Identifier: LGPL-2.1-or-later
#include "opencodecs/video/rv_stream_setup.h"

#include "common/big_endian.h"

namespace opencodecs {
namespace {

// Builds what the decoder is opened with: the constructor alone yields a usable set-up with eight
// bytes of extradata, and an accepted size list then replaces the bytes after them and the pixel
// bound. This limit is the largest size whose quarter still fits one byte: 1020 / 4 = 255.
constexpr uint32_t kLargestListedSize = 255 * 4;

}  // namespace

AVCodecID RvDecoderFor(uint32_t version) {
    switch (version >> 28) {
        case 1: return AV_CODEC_ID_RV10;
        case 2: return AV_CODEC_ID_RV20;
        case 3: return AV_CODEC_ID_RV30;
        case 4: return AV_CODEC_ID_RV40;
        default: return AV_CODEC_ID_NONE;
    }
}

RvStreamSetup::RvStreamSetup(const VideoInitRecord& record)
    : decoder_(RvDecoderFor(record.version)),
      codedWidth_(record.codedWidth),
      codedHeight_(record.codedHeight),
      extradata_{},
      extradataSize_(8),
      largestPixels_(uint64_t(record.codedWidth) * record.codedHeight) {
    BigEndianWriter fields(extradata_, sizeof(extradata_));
    fields.U32(0, record.subFormat);
    fields.U32(4, record.version);
}

bool RvStreamSetup::TakeSizeList(uint32_t pairCount, const uint32_t* sizes) {
    if (pairCount < 1 || pairCount > kMaxSizeListPairs || sizes == nullptr) return false;
    // The first pair is left out because it never enters the extradata. Checking finishes before
    // any member is written, so a refused list leaves the earlier set-up whole.
    for (uint32_t i = 2; i < 2 * pairCount; ++i) {
        if (sizes[i] % 4 != 0 || sizes[i] > kLargestListedSize) return false;
    }
    // Starts from the coded size, not the current bound, so a second list replaces the first one's
    // bound.
    uint64_t largest = uint64_t(codedWidth_) * codedHeight_;
    for (uint32_t pair = 0; pair < pairCount; ++pair) {
        const uint64_t pixels = uint64_t(sizes[2 * pair]) * sizes[2 * pair + 1];
        if (pixels > largest) largest = pixels;
    }
    for (uint32_t pair = 1; pair < pairCount; ++pair) {
        // For pairs 640x480 and 320x240, the second puts 80 at index 8 and 60 at index 9, and the
        // size becomes 10.
        extradata_[8 + 2 * (pair - 1)] = uint8_t(sizes[2 * pair] / 4);
        extradata_[9 + 2 * (pair - 1)] = uint8_t(sizes[2 * pair + 1] / 4);
    }
    extradataSize_ = 8 + 2 * (pairCount - 1);
    largestPixels_ = largest;
    return true;
}

}  // namespace opencodecs
