// SPDX-License-Identifier: LGPL-2.1-or-later
// One RealVideo stream decoded by libavcodec behind the video codec API: the stream is set up
// from the init record and the size list, and the decoder is opened on the first Transform,
// when both have arrived.
#pragma once

#include <cstdint>

#include "opencodecs/avcodec/av_handles.h"
#include "opencodecs/avcodec/padded_packet.h"
#include "codecapi/picture_bound.h"
#include "codecapi/video_codec_api.h"
#include "opencodecs/video/rv40_picture_size.h"
#include "opencodecs/video/rv_stream_setup.h"

namespace opencodecs {

class RvCodec {
public:
    explicit RvCodec(const VideoInitRecord& record) : setup_(record) {}

    // A stream of a known version whose coded size is a picture a stream may have.
    bool Supported() const {
        return setup_.Decoder() != AV_CODEC_ID_NONE && setup_.LargestPicturePixels() != 0 &&
               setup_.LargestPicturePixels() <= kLargestStreamPixels;
    }

    // The size list (message 36); other messages are not known here.
    int32_t CustomMessage(const void* message);
    // The flush message (20): the pictures the decoder holds are dropped.
    int32_t HiveMessage(const void* message);
    // Decodes one packet into `picture`; a packet without payload gives the pictures the
    // decoder still holds back instead.
    int32_t Transform(const uint8_t* payload, uint8_t* picture, const TransformInput& input, TransformOutput& output);

private:
    struct OpenSize {
        int width;
        int height;
    };
    OpenSize SizeToOpenAt(const CodedPictureSize& first) const;
    int32_t OpenOnce(OpenSize size);
    int32_t GiveHeldPictures(uint8_t* picture, uint32_t inputTime, TransformOutput& output);
    int32_t ReceivePicture(uint8_t* picture, uint32_t inputTime, TransformOutput& output);

    RvStreamSetup setup_;
    CodecContext context_;
    Frame frame_;
    Packet packet_;
    PaddedPacket bytes_;
    bool openFailed_ = false;
};

}  // namespace opencodecs
