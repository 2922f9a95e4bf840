// SPDX-License-Identifier: LGPL-2.1-or-later
// One RealAudio stream decoded by libavcodec behind the audio codec API. The decoder opens at
// RAInitDecoder, or for SIPR (whose mode follows the flavor) at RASetFlavor. Each frame the
// plug-in hands over is cut into the decoder's packets, and everything decoded from them is
// written as 16-bit PCM in the declared format, never beyond the capacity the caller gives.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codecapi/audio_codec_api.h"
#include "opencodecs/audio/live_instances.h"
#include "opencodecs/audio/ra_stream_setup.h"
#include "opencodecs/avcodec/av_handles.h"
#include "opencodecs/avcodec/padded_packet.h"
#include "common/nothrow_storage.h"

namespace opencodecs {

class RaCodec : public Listed {
public:
    explicit RaCodec(uint32_t libraryFourcc) : fourcc_(libraryFourcc) {}

    int32_t Init(const AudioInitRecord& record);
    int32_t SetFlavor(uint32_t flavor);
    int32_t Decode(const uint8_t* frame, int32_t length, uint8_t* pcm, int32_t* pcmLength);
    // RAFreeDecoder: the decoder goes, the instance stays until RACloseCodec.
    void FreeDecoder() {
        context_.reset();
        initialised_ = false;
    }

private:
    int32_t Open(uint32_t flavor);
    // Decodes one packet; adds what it gave to `written`. False when the decoder refused it.
    bool DecodePacket(const uint8_t* bytes, size_t size, uint8_t* pcm, size_t capacity, size_t& written);

    uint32_t fourcc_;
    AudioInitRecord record_{};
    PodBuffer<uint8_t> codecData_;  // the record's codec data, needed again when SIPR opens
    RaDecoderSetup setup_{};
    bool initialised_ = false;
    CodecContext context_;
    Frame frame_;
    Packet packet_;
    PaddedPacket bytes_;
};

}  // namespace opencodecs
