// SPDX-License-Identifier: LGPL-2.1-or-later
// What a RealVideo stream's set-up records tell the decoder: which of libavcodec's decoders
// serves it, the extradata that decoder reads (as the container's demuxer builds it), and the
// largest picture the stream announced, the bound for every picture written to the host.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
#include <libavcodec/codec_id.h>
}

#include "codecapi/video_codec_api.h"

namespace opencodecs {

// The decoder for a stream version: its top four bits are 1 to 4 for RV10 to RV40;
// AV_CODEC_ID_NONE for any other value.
AVCodecID RvDecoderFor(uint32_t version);

// Extradata: the sub-format and the version, big-endian, then every announced picture size
// after the coded one as a width and a height byte, each the size divided by 4.
constexpr size_t kMaxRvExtradata = 8 + 2 * (kMaxSizeListPairs - 1);

class RvStreamSetup {
public:
    explicit RvStreamSetup(const VideoInitRecord& record);

    // Takes a size list message's pairs (the first is the coded size again). False, with
    // nothing changed, for a pair count outside 1 to 8 or a size that the stream's bytes cannot
    // carry (not a multiple of 4, or above 1020 after the first pair).
    bool TakeSizeList(uint32_t pairCount, const uint32_t* sizes);

    AVCodecID Decoder() const { return decoder_; }
    int CodedWidth() const { return codedWidth_; }
    int CodedHeight() const { return codedHeight_; }
    const uint8_t* Extradata() const { return extradata_; }
    size_t ExtradataSize() const { return extradataSize_; }
    // The most picture bytes the stream announced: the largest width x height among the coded
    // size and the size list.
    uint64_t LargestPicturePixels() const { return largestPixels_; }

private:
    AVCodecID decoder_;
    int codedWidth_;
    int codedHeight_;
    uint8_t extradata_[kMaxRvExtradata];
    size_t extradataSize_;
    uint64_t largestPixels_;
};

}  // namespace opencodecs
