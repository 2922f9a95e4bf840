// SPDX-License-Identifier: LGPL-2.1-or-later
// The stream format records tests hand to CreateDecoder, for test programs and stand-in DLLs alike.
#pragma once

#include <cstdint>

#include "common/host_records.h"

inline StreamFormat VideoFormat(uint32_t fourcc, int32_t width, int32_t height, double frameRate = 25.0) {
    StreamFormat format{};
    format.kind = kKindVideo;
    format.fourcc = fourcc;
    format.width = width;
    format.height = height;
    format.frameRate = frameRate;
    return format;
}

inline StreamFormat AudioFormat(uint32_t fourcc, int32_t sampleRate = 44100, int32_t channels = 2,
                                int32_t bitsPerSample = 16) {
    StreamFormat format{};
    format.kind = kKindAudio;
    format.fourcc = fourcc;
    format.sampleRate = sampleRate;
    format.channels = channels;
    format.bitsPerSample = bitsPerSample;
    return format;
}
