// SPDX-License-Identifier: LGPL-2.1-or-later
// Decoded samples turned into the 16-bit interleaved PCM the plug-in hands on. Float samples
// are rounded as libswresample rounds (to nearest, ties to even, after scaling by 32768) and
// saturated. Where the decoder's output does not match the format the stream declared (and for
// which the host sized its buffer), it is brought to it: two channels where one was declared are
// mixed to one, and twice the declared rate (AAC with SBR) is halved by averaging sample pairs.
#pragma once

#include <cstddef>
#include <cstdint>

namespace opencodecs {

enum class SampleLayout { S16, S16Planar, Float, FloatPlanar };

struct DecodedSamples {
    const uint8_t* const* planes;  // one plane, or one per channel for the planar layouts
    SampleLayout layout;
    int channels;
    int samples;  // per channel
    int rate;
};

struct DeclaredFormat {
    int channels;
    int rate;
};

int16_t FloatToS16(float value);

// Whether WritePcm can bring these samples to the declared format.
bool Convertible(const DecodedSamples& decoded, const DeclaredFormat& declared);

// Writes as many whole sample frames as fit into `capacity` bytes at `out` and returns the bytes
// written; the caller has checked Convertible.
size_t WritePcm(const DecodedSamples& decoded, const DeclaredFormat& declared, uint8_t* out, size_t capacity);

}  // namespace opencodecs
