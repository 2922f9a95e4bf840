// SPDX-License-Identifier: LGPL-2.1-or-later
#include "opencodecs/audio/pcm_writer.h"

#include <cmath>
#include <cstring>

namespace opencodecs {
namespace {

// Turns decoded samples of four layouts into interleaved 16-bit PCM with the declared channel
// count and rate. WritePcm works one output sample at a time: Mixed picks or averages channels
// through SampleAt, two neighbouring samples are averaged when the rate is halved, and FloatToS16
// rounds and clamps the result. Convertible has to accept the formats first, because WritePcm
// takes any rate other than the declared one to be its double.
float SampleAt(const DecodedSamples& decoded, int channel, int index) {
    switch (decoded.layout) {
        case SampleLayout::S16: {
            int16_t value;
            std::memcpy(&value, decoded.planes[0] + 2 * (size_t(index) * decoded.channels + channel), 2);
            return float(value) / 32768.0f;
        }
        case SampleLayout::S16Planar: {
            int16_t value;
            std::memcpy(&value, decoded.planes[channel] + 2 * size_t(index), 2);
            return float(value) / 32768.0f;
        }
        case SampleLayout::Float: {
            float value;
            std::memcpy(&value, decoded.planes[0] + 4 * (size_t(index) * decoded.channels + channel), 4);
            return value;
        }
        case SampleLayout::FloatPlanar:
        default: {
            float value;
            std::memcpy(&value, decoded.planes[channel] + 4 * size_t(index), 4);
            return value;
        }
    }
}

// One declared channel at one decoded sample: the decoded channel itself, or the mean of all
// of them when the stream was declared mono.
float Mixed(const DecodedSamples& decoded, int declaredChannels, int channel, int index) {
    if (decoded.channels == declaredChannels) return SampleAt(decoded, channel, index);
    float sum = 0.0f;
    for (int c = 0; c < decoded.channels; ++c) sum += SampleAt(decoded, c, index);
    return sum / float(decoded.channels);
}

}  // namespace

int16_t FloatToS16(float value) {
    const float scaled = value * 32768.0f;
    // The negated comparison also holds for NaN, which the self-comparison then tells apart and
    // turns into 0.
    if (!(scaled > -32768.0f)) return scaled != scaled ? 0 : -32768;
    // Clamped before rounding: 1.0 scales to 32768, one more than int16_t can hold.
    if (scaled >= 32767.0f) return 32767;
    return int16_t(std::lrintf(scaled));
}

bool Convertible(const DecodedSamples& decoded, const DeclaredFormat& declared) {
    const bool channelsOk = decoded.channels == declared.channels || (declared.channels == 1 && decoded.channels == 2);
    const bool rateOk = decoded.rate == declared.rate || decoded.rate == 2 * declared.rate;
    return decoded.channels >= 1 && decoded.samples >= 0 && channelsOk && rateOk;
}

size_t WritePcm(const DecodedSamples& decoded, const DeclaredFormat& declared, uint8_t* out, size_t capacity) {
    const int step = decoded.rate == declared.rate ? 1 : 2;
    const size_t frameBytes = 2 * size_t(declared.channels);
    // Counts whole frames only: 10 bytes of capacity with 4-byte stereo frames hold 2 frames, and
    // the last 2 bytes stay unwritten.
    const size_t fitting = capacity / frameBytes;
    // When the rate is halved, an odd last sample is dropped: 1025 samples give 512 frames, so
    // first + 1 below never passes the decoded data.
    size_t frames = size_t(decoded.samples / step);
    if (frames > fitting) frames = fitting;
    for (size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < declared.channels; ++c) {
            const int first = int(i) * step;
            float value = Mixed(decoded, declared.channels, c, first);
            if (step == 2) value = (value + Mixed(decoded, declared.channels, c, first + 1)) * 0.5f;
            const int16_t sample = FloatToS16(value);
            std::memcpy(out + i * frameBytes + 2 * size_t(c), &sample, 2);
        }
    }
    return frames * frameBytes;
}

}  // namespace opencodecs
