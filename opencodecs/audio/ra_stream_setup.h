// SPDX-License-Identifier: LGPL-2.1-or-later
// What a RealAudio stream's init record and flavor tell the decoder, as the container's demuxer
// sets libavcodec up: the decoder, block_align (the sub-packet size for COOK and ATRC, the
// coded frame size for 28.8, the flavor's frame size for SIPR), the extradata, and how each
// frame the plug-in hands over is cut into the packets the decoder takes.
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {
#include <libavcodec/codec_id.h>
}

#include "codecapi/audio_codec_api.h"

namespace opencodecs {

// The decoder behind an audio library's fourcc (RAAC also serves RACP streams);
// AV_CODEC_ID_NONE for a fourcc no library serves.
AVCodecID RaDecoderFor(uint32_t libraryFourcc);

// SIPR takes its mode from block_align, which each of the four flavors fixes.
constexpr uint32_t kSiprFlavors = 4;

struct RaDecoderSetup {
    AVCodecID decoder;
    int sampleRate;
    int channels;
    int blockAlign;
    const uint8_t* extradata;  // inside the init record's codec data; null when none
    size_t extradataSize;
    size_t packetSize;         // bytes of one decoder packet within a frame; 0: the whole frame
    bool swapWords;            // DNET: the bytes of every 16-bit word are swapped back
    bool accessUnits;          // AAC: each frame opens with a section of access-unit sizes
};

// Where the codec data holds a RealAudio stream header, its interleaver id (version 5: the
// four bytes at 62; version 4: the first text at 57 when it has four characters), first
// character in the low byte; 0 when there is none.
uint32_t InterleaverOf(const uint8_t* config, size_t size);

// False when the record cannot describe a stream of this library (no rate or channels, COOK or
// ATRC without a sub-packet size, a SIPR flavor above 3).
bool RaSetupFor(uint32_t libraryFourcc, const AudioInitRecord& record, uint32_t flavor, RaDecoderSetup& setup);

// An AAC stream as the codec data the plug-in builds describes it (a prefix byte, then the
// host's configuration bytes). When those are a RealAudio stream header: the codec data it
// carries behind its type byte, and access-unit sections in the packets only with the "vbrf"
// or "vbrs" interleaver (a file with "Int0" carries plain access units, one per packet).
// Otherwise the configuration bytes are the extradata, and packets carry the sections, as in
// the files of the vendor's tools.
void AacSetup(const uint8_t* codecData, size_t size, RaDecoderSetup& setup);

}  // namespace opencodecs
