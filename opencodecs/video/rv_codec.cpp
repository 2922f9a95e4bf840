// SPDX-License-Identifier: LGPL-2.1-or-later
#include "opencodecs/video/rv_codec.h"

#include <climits>

#include "opencodecs/avcodec/avcodec_setup.h"
#include "codecapi/codec_status.h"
#include "opencodecs/video/picture_writer.h"
#include "opencodecs/video/rv40_picture_size.h"

namespace opencodecs {
namespace {

// The segment table's count byte and its 8-byte entries, which the decoders read in front of
// the payload.
constexpr size_t kSegmentEntryBytes = 8;

}  // namespace

int32_t RvCodec::CustomMessage(const void* message) {
    const auto* words = static_cast<const uint32_t*>(message);
    if (words == nullptr) return kInvalidArgument;
    // The first word is the message id, and it is checked before the message is read as a size
    // list.
    if (words[0] != kSizeListMessageId) return kNotImplemented;
    if (context_) return kFail;  // the decoder is open: too late for new sizes
    const auto* list = static_cast<const SizeListMessage*>(message);
    return setup_.TakeSizeList(list->pairCount, list->sizes) ? kOk : kInvalidArgument;
}

int32_t RvCodec::HiveMessage(const void* message) {
    const auto* words = static_cast<const uint32_t*>(message);
    if (words == nullptr) return kInvalidArgument;
    if (words[0] != kFlushMessageId) return kNotImplemented;
    if (context_) avcodec_flush_buffers(context_.get());
    return kOk;
}

// The size the decoder is opened at: a RealVideo 4.0 stream codes each picture's size, so its
// decoder starts at the first picture's (Transform has checked it against what the stream
// announced); the older versions take their size, and the first entry of their size list, from
// the stream header.
RvCodec::OpenSize RvCodec::SizeToOpenAt(const CodedPictureSize& first) const {
    if (!first.known || first.sameAsReference) return {setup_.CodedWidth(), setup_.CodedHeight()};
    return {int(first.width), int(first.height)};
}

int32_t RvCodec::OpenOnce(OpenSize size) {
    if (context_) return kOk;
    if (openFailed_) return kFail;
    openFailed_ = true;
    CodecContext context = AllocateDecoder(setup_.Decoder());
    frame_.reset(av_frame_alloc());
    packet_.reset(av_packet_alloc());
    if (!context || !frame_ || !packet_) return kOutOfMemory;
    context->width = context->coded_width = size.width;
    context->height = context->coded_height = size.height;
    // The SSE2 IDCT of 32-bit builds rounds differently from the C and 64-bit code.
    context->idct_algo = FF_IDCT_SIMPLE;
    if (!SetExtradata(*context, setup_.Extradata(), setup_.ExtradataSize())) return kOutOfMemory;
    if (OpenDecoder(*context) < 0) return kFail;
    context_ = std::move(context);
    openFailed_ = false;
    return kOk;
}

int32_t RvCodec::Transform(const uint8_t* payload, uint8_t* picture, const TransformInput& input,
                           TransformOutput& output) {
    if (picture == nullptr || input.segmentTable == nullptr || (payload == nullptr && input.payloadLength != 0)) {
        return kInvalidArgument;
    }
    if (input.segmentCountMinusOne > 255 || input.payloadLength > uint32_t(INT_MAX / 2)) return kInvalidArgument;
    if (input.payloadLength == 0) return GiveHeldPictures(picture, input.timeMs, output);
    // A RealVideo 4.0 picture coded at a size beyond what the stream announced could never be
    // handed over, and libavcodec would first make room for it: it is refused unread.
    CodedPictureSize first;
    if (setup_.Decoder() == AV_CODEC_ID_RV40) {
        first = Rv40FirstSliceSize(input.segmentTable, input.segmentCountMinusOne + 1, payload, input.payloadLength);
        if (first.known && !first.sameAsReference &&
            !PictureFits(int(first.width), int(first.height), setup_.LargestPicturePixels())) {
            return kFail;
        }
    }
    const int32_t opened = OpenOnce(SizeToOpenAt(first));
    if (opened < 0) return opened;

    const size_t table = kSegmentEntryBytes * (size_t(input.segmentCountMinusOne) + 1);
    if (!bytes_.Start(1 + table + input.payloadLength)) return kOutOfMemory;
    const uint8_t count = uint8_t(input.segmentCountMinusOne);
    bytes_.Write(0, &count, 1);
    bytes_.Write(1, input.segmentTable, table);
    bytes_.Write(1 + table, payload, input.payloadLength);
    packet_->data = bytes_.Data();
    packet_->size = int(bytes_.Size());
    packet_->pts = input.timeMs;
    const int sent = avcodec_send_packet(context_.get(), packet_.get());
    packet_->data = nullptr;
    packet_->size = 0;
    if (sent < 0) return kFail;
    return ReceivePicture(picture, input.timeMs, output);
}

// A packet without payload ends the stream: the pictures the decoder holds back (RealVideo 3.0
// and 4.0 keep one for the B pictures that may follow) come out, the last into the host's
// buffer, and the decoder starts afresh for whatever comes next.
int32_t RvCodec::GiveHeldPictures(uint8_t* picture, uint32_t inputTime, TransformOutput& output) {
    if (!context_) return kOk;
    if (avcodec_send_packet(context_.get(), nullptr) < 0) return kFail;
    const int32_t status = ReceivePicture(picture, inputTime, output);
    avcodec_flush_buffers(context_.get());
    return status;
}

// Takes every picture the packet released (the RealVideo decoders release at most one) and
// writes the last that fits.
int32_t RvCodec::ReceivePicture(uint8_t* picture, uint32_t inputTime, TransformOutput& output) {
    // A packet that releases no picture returns kOk and leaves the output as it was.
    int32_t status = kOk;
    while (avcodec_receive_frame(context_.get(), frame_.get()) == 0) {
        const AVFrame& frame = *frame_;
        if (frame.format != AV_PIX_FMT_YUV420P ||
            !PictureFits(frame.width, frame.height, setup_.LargestPicturePixels())) {
            // The status follows the last picture taken: one that fits after a refused one sets it
            // back to kOk.
            status = kFail;
        } else {
            const DecodedPlanes planes = {{frame.data[0], frame.data[1], frame.data[2]},
                                          {frame.linesize[0], frame.linesize[1], frame.linesize[2]},
                                          frame.width,
                                          frame.height};
            WritePicture(planes, picture);
            output.pictureFlags = kPictureProduced;
            // The input time travels through the decoder as the pts, so a picture released later
            // keeps its own time.
            output.timeMs = frame.pts != AV_NOPTS_VALUE ? uint32_t(frame.pts) : inputTime;
            output.decodedWidth = uint32_t(frame.width);
            output.decodedHeight = uint32_t(frame.height);
            status = kOk;
        }
        av_frame_unref(frame_.get());
    }
    return status;
}

}  // namespace opencodecs
