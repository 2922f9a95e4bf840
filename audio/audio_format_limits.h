// SPDX-License-Identifier: LGPL-2.1-or-later
// The PCM formats the audio codecs produce: a stream format outside them is refused at set-up,
// before the codec library is asked for, so that no header can make the decoder reserve more
// than a second of the largest real format.
#pragma once

#include <cstdint>

constexpr int32_t kDefaultBitsPerSample = 16;  // what a format of 0 bits per sample means
constexpr int32_t kMaxAudioChannels = 8;
constexpr int32_t kMaxAudioSampleRate = 384000;

// Bits per sample 8, 16, 24 or 32 (0 is taken as 16 before this test), 1 to 8 channels and a
// rate of 1 to 384,000 samples per second.
constexpr bool IsCodecPcmFormat(int32_t sampleRate, int32_t bitsPerSample, int32_t channels) {
    const bool width = bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32;
    return width && channels >= 1 && channels <= kMaxAudioChannels && sampleRate >= 1 &&
           sampleRate <= kMaxAudioSampleRate;
}
