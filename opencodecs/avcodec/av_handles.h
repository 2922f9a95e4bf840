// SPDX-License-Identifier: LGPL-2.1-or-later
// Owners of libavcodec's objects: every context, frame and packet is freed by its owner.
#pragma once

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace opencodecs {

struct ContextFree {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct FrameFree {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketFree {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};

using CodecContext = std::unique_ptr<AVCodecContext, ContextFree>;
using Frame = std::unique_ptr<AVFrame, FrameFree>;
using Packet = std::unique_ptr<AVPacket, PacketFree>;

}  // namespace opencodecs
