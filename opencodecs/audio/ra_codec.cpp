// SPDX-License-Identifier: LGPL-2.1-or-later
#include "opencodecs/audio/ra_codec.h"

#include <cstring>

#include "opencodecs/audio/aac_access_units.h"
#include "opencodecs/audio/pcm_writer.h"
#include "opencodecs/audio/word_swap.h"
#include "opencodecs/avcodec/avcodec_setup.h"
#include "codecapi/codec_status.h"
#include "common/fourcc.h"

namespace opencodecs {
namespace {

// Runs one RealAudio stream through libavcodec. Init keeps its own copy of the record and codec
// data, Open builds a decoder from the setup that RaSetupFor derives, and Decode cuts each host
// frame into packets whose PCM DecodePacket appends to one output buffer. Init has to come before
// SetFlavor, and for SIPR there is no decoder until SetFlavor has succeeded, so Decode fails
// before that.
bool LayoutOf(int format, SampleLayout& layout) {
    switch (format) {
        case AV_SAMPLE_FMT_S16: layout = SampleLayout::S16; return true;
        case AV_SAMPLE_FMT_S16P: layout = SampleLayout::S16Planar; return true;
        case AV_SAMPLE_FMT_FLT: layout = SampleLayout::Float; return true;
        case AV_SAMPLE_FMT_FLTP: layout = SampleLayout::FloatPlanar; return true;
        default: return false;
    }
}

}  // namespace

int32_t RaCodec::Init(const AudioInitRecord& record) {
    // The old decoder goes before its data is replaced; if the copy below runs out of memory,
    // Decode and SetFlavor both refuse the instance.
    context_.reset();
    initialised_ = false;
    record_ = record;
    const size_t dataSize = record.codecData != nullptr ? record.codecDataLength : 0;
    if (!codecData_.Resize(dataSize)) return kOutOfMemory;
    if (dataSize != 0) std::memcpy(codecData_.data(), record.codecData, dataSize);
    // The stored record points at the copy because setup_.extradata will point into these bytes,
    // and a later SetFlavor may read them after the host's buffer is gone.
    record_.codecData = dataSize != 0 ? codecData_.data() : nullptr;
    record_.codecDataLength = uint32_t(dataSize);
    initialised_ = true;
    return fourcc_ == fourcc::SIPR ? kOk : Open(0);
}

int32_t RaCodec::SetFlavor(uint32_t flavor) {
    if (!initialised_) return kFail;
    // For codecs other than SIPR, Init has already called Open, so the flavor is ignored and the
    // decoder left as it is.
    return fourcc_ == fourcc::SIPR ? Open(flavor) : kOk;
}

int32_t RaCodec::Open(uint32_t flavor) {
    context_.reset();
    if (!RaSetupFor(fourcc_, record_, flavor, setup_)) return kFail;
    CodecContext context = AllocateDecoder(setup_.decoder);
    if (!frame_) frame_.reset(av_frame_alloc());
    if (!packet_) packet_.reset(av_packet_alloc());
    if (!context || !frame_ || !packet_) return kOutOfMemory;
    // These fields have to be in place before OpenDecoder, since the decoder reads them while it
    // initialises.
    context->sample_rate = setup_.sampleRate;
    av_channel_layout_default(&context->ch_layout, setup_.channels);
    context->block_align = setup_.blockAlign;
    if (!SetExtradata(*context, setup_.extradata, setup_.extradataSize)) return kOutOfMemory;
    if (OpenDecoder(*context) < 0) return kFail;
    // The context becomes the member only once it is open, so any earlier failure leaves context_
    // null and Decode returns kFail.
    context_ = std::move(context);
    return kOk;
}

int32_t RaCodec::Decode(const uint8_t* frame, int32_t length, uint8_t* pcm, int32_t* pcmLength) {
    if (pcmLength == nullptr) return kInvalidArgument;
    // pcmLength carries the capacity in and the byte count out. It is zeroed before the other
    // checks so that a refused call reports no PCM.
    const int32_t capacity = *pcmLength;
    *pcmLength = 0;
    if (frame == nullptr || length <= 0 || pcm == nullptr || capacity <= 0) return kInvalidArgument;
    if (!context_) return kFail;
    size_t written = 0;
    bool refused = false;
    const size_t size = size_t(length);
    if (setup_.accessUnits) {
        AccessUnit units[kMaxAccessUnits];
        const size_t count = SplitAccessUnits(frame, size, units);
        refused = count == 0;
        for (size_t i = 0; i < count; ++i) {
            refused |= !DecodePacket(frame + units[i].offset, units[i].length, pcm, size_t(capacity), written);
        }
    } else {
        // With 96-byte sub-packets, a 960-byte frame gives 10 packets. A tail shorter than one
        // step is not decoded.
        const size_t step = setup_.packetSize != 0 ? setup_.packetSize : size;
        for (size_t at = 0; at + step <= size; at += step) {
            refused |= !DecodePacket(frame + at, step, pcm, size_t(capacity), written);
        }
    }
    *pcmLength = int32_t(written);
    // Partial output counts as success: kFail needs a refused packet and no PCM at all. A decoder
    // that only wants more input gives kOk with a length of 0.
    return written != 0 || !refused ? kOk : kFail;
}

bool RaCodec::DecodePacket(const uint8_t* bytes, size_t size, uint8_t* pcm, size_t capacity, size_t& written) {
    if (!bytes_.Start(size)) return false;
    bytes_.Write(0, bytes, size);
    if (setup_.swapWords) SwapWordBytes(bytes_.Data(), size);
    packet_->data = bytes_.Data();
    packet_->size = int(size);
    const int sent = avcodec_send_packet(context_.get(), packet_.get());
    // The packet only borrowed the memory of bytes_, which may move at the next Start, so the
    // pointer is not kept.
    packet_->data = nullptr;
    packet_->size = 0;
    if (sent < 0) return false;
    bool ok = true;
    int received;
    // One packet may yield several frames, so they are drained until the decoder asks for more
    // input (EAGAIN). A frame that cannot be converted is skipped and makes the result false, but
    // later frames are still written.
    while ((received = avcodec_receive_frame(context_.get(), frame_.get())) == 0) {
        const AVFrame& decoded = *frame_;
        DecodedSamples samples{decoded.extended_data, SampleLayout::S16, decoded.ch_layout.nb_channels,
                               decoded.nb_samples, decoded.sample_rate};
        const DeclaredFormat declared{setup_.channels, setup_.sampleRate};
        if (LayoutOf(decoded.format, samples.layout) && Convertible(samples, declared)) {
            written += WritePcm(samples, declared, pcm + written, capacity - written);
        } else {
            ok = false;
        }
        av_frame_unref(frame_.get());
    }
    return ok && (received == AVERROR(EAGAIN) || received == AVERROR_EOF);
}

}  // namespace opencodecs
