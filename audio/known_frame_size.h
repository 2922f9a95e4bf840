// SPDX-License-Identifier: LGPL-2.1-or-later
// Frame sizes a codec fixes whatever the stream header says. 14.4 frames are always 20 bytes;
// one writer records a coded frame size of 0 for them, which would leave the stream without a
// super-block and so without sound.
#pragma once

#include <cstdint>

#include "codecapi/audio_stream_header.h"
#include "common/fourcc.h"

namespace rmvb {

constexpr int32_t k144FrameBytes = 20;

// The header as the decoder uses it: a 14.4 frame size of 0 taken as 20.
inline AudioStreamHeader WithKnownFrameSize(uint32_t streamFourcc, AudioStreamHeader header) {
    if (streamFourcc == fourcc::A14_4 && header.codedFrameSize == 0) header.codedFrameSize = k144FrameBytes;
    return header;
}

}  // namespace rmvb
