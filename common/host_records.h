// SPDX-License-Identifier: LGPL-2.1-or-later
// Fixed-layout records exchanged with the host. Offsets, widths and signedness are binding:
// the host was built separately. Packing to 4 keeps 64-bit fields where the host puts them
// and the sizes equal on every 32-bit compiler.
#pragma once

#include <cstddef>
#include <cstdint>

// Describes in plain structs the memory that passes between the host and the plug-in: a stream
// format and codec bytes that go in with CreateDecoder, compressed samples, and the pictures and
// PCM blocks that come out. The asserts after each struct turn a shifted field into a compile
// error. Pointers count as 4 bytes in the offsets, which is why a build with another pointer size
// stops here.
static_assert(sizeof(void*) == 4, "the plug-in's records are laid out for 32-bit pointers");

// Media kinds, shared by the stream format, the catalogue and both output records.
constexpr int32_t kKindVideo = 2;
constexpr int32_t kKindAudio = 3;

#pragma pack(push, 4)

// First argument of CreateDecoder; at least 468 bytes, of which only these fields are read.
struct StreamFormat {
    int32_t kind;
    uint8_t reserved4[4];
    uint32_t fourcc;
    // The filler ends at 12 + 404 = 416, where width must start; its length can change only
    // together with the offsets below.
    uint8_t reserved12[404];
    int32_t width;
    int32_t height;
    double frameRate;
    uint8_t reserved432[24];
    int32_t sampleRate;
    int32_t channels;
    int32_t bitsPerSample;
};
// The last field ends at 464 + 4 = 468. With 8-byte alignment for the double the size would be
// rounded up to 472, so the packing matters here.
static_assert(sizeof(StreamFormat) == 468, "StreamFormat size");
static_assert(offsetof(StreamFormat, kind) == 0, "kind");
static_assert(offsetof(StreamFormat, fourcc) == 8, "fourcc");
static_assert(offsetof(StreamFormat, width) == 416, "width");
static_assert(offsetof(StreamFormat, height) == 420, "height");
static_assert(offsetof(StreamFormat, frameRate) == 424, "frameRate");
static_assert(offsetof(StreamFormat, sampleRate) == 456, "sampleRate");
static_assert(offsetof(StreamFormat, channels) == 460, "channels");
static_assert(offsetof(StreamFormat, bitsPerSample) == 464, "bitsPerSample");

// Second argument of CreateDecoder: the stream's codec-specific bytes.
struct CodecConfig {
    const uint8_t* data;
    uint8_t reserved4[28];
    // Signed, so a negative count must be ruled out before a conversion to size_t, where it would
    // become huge.
    int32_t size;
};
static_assert(sizeof(CodecConfig) == 36, "CodecConfig size");
static_assert(offsetof(CodecConfig, data) == 0, "data");
static_assert(offsetof(CodecConfig, size) == 32, "size");

// One compressed packet.
struct InputSample {
    uint8_t reserved0[16];
    int64_t timestamp;
    uint8_t reserved24[8];
    const uint8_t* buffer;
    // The end comes before the start in memory (36, then 40), so an initialiser written in the
    // usual order would swap the two.
    int32_t dataEnd;
    int32_t dataStart;
    uint8_t reserved44[4];
    uint32_t flags;
};
static_assert(sizeof(InputSample) == 52, "InputSample size");
static_assert(offsetof(InputSample, timestamp) == 16, "timestamp");
static_assert(offsetof(InputSample, buffer) == 32, "buffer");
static_assert(offsetof(InputSample, dataEnd) == 36, "dataEnd");
static_assert(offsetof(InputSample, dataStart) == 40, "dataStart");
static_assert(offsetof(InputSample, flags) == 48, "flags");

constexpr uint32_t kSampleSyncFlag = 1;

// One decoded planar 4:2:0 picture; lives inside its video decoder.
struct VideoPicture {
    int32_t kind;
    int32_t formatCode;
    int32_t layoutCode;
    uint8_t* planeY;
    uint8_t* planeU;
    uint8_t* planeV;
    uint8_t* planeExtra;
    int32_t width;
    int32_t height;
    int32_t strideY;
    int32_t strideU;
    int32_t strideV;
    int32_t reserved48;
    int32_t pictureFlag;
    int64_t time;
    int64_t time2;
    int32_t duration;
    int32_t reserved76;
};
static_assert(sizeof(VideoPicture) == 80, "VideoPicture size");
static_assert(offsetof(VideoPicture, kind) == 0, "kind");
static_assert(offsetof(VideoPicture, formatCode) == 4, "formatCode");
static_assert(offsetof(VideoPicture, layoutCode) == 8, "layoutCode");
static_assert(offsetof(VideoPicture, planeY) == 12, "planeY");
static_assert(offsetof(VideoPicture, planeU) == 16, "planeU");
static_assert(offsetof(VideoPicture, planeV) == 20, "planeV");
static_assert(offsetof(VideoPicture, planeExtra) == 24, "planeExtra");
static_assert(offsetof(VideoPicture, width) == 28, "width");
static_assert(offsetof(VideoPicture, height) == 32, "height");
static_assert(offsetof(VideoPicture, strideY) == 36, "strideY");
static_assert(offsetof(VideoPicture, strideU) == 40, "strideU");
static_assert(offsetof(VideoPicture, strideV) == 44, "strideV");
static_assert(offsetof(VideoPicture, pictureFlag) == 52, "pictureFlag");
static_assert(offsetof(VideoPicture, time) == 56, "time");
static_assert(offsetof(VideoPicture, time2) == 64, "time2");
static_assert(offsetof(VideoPicture, duration) == 72, "duration");

// One block of PCM; lives inside its audio decoder.
struct AudioBlock {
    int32_t kind;
    int32_t sampleRate;
    int32_t channels;
    int32_t bitsPerSample;
    uint8_t* pcm;
    int32_t pcmBytes;
    int32_t pcmCapacity;
    // Seven 4-byte words cover bytes 28 to 55, which puts time at 56 as in VideoPicture.
    int32_t reserved28[7];
    int64_t time;
    int64_t time2;
    int32_t duration;
    int32_t reserved76;
};
static_assert(sizeof(AudioBlock) == 80, "AudioBlock size");
static_assert(offsetof(AudioBlock, kind) == 0, "kind");
static_assert(offsetof(AudioBlock, sampleRate) == 4, "sampleRate");
static_assert(offsetof(AudioBlock, channels) == 8, "channels");
static_assert(offsetof(AudioBlock, bitsPerSample) == 12, "bitsPerSample");
static_assert(offsetof(AudioBlock, pcm) == 16, "pcm");
static_assert(offsetof(AudioBlock, pcmBytes) == 20, "pcmBytes");
static_assert(offsetof(AudioBlock, pcmCapacity) == 24, "pcmCapacity");
static_assert(offsetof(AudioBlock, time) == 56, "time");
static_assert(offsetof(AudioBlock, time2) == 64, "time2");
static_assert(offsetof(AudioBlock, duration) == 72, "duration");

#pragma pack(pop)
