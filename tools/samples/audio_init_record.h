// The record the plug-in hands RAInitDecoder (26 bytes, packed, 32-bit pointer).
#pragma once

#include <cstddef>
#include <cstdint>

#pragma pack(push, 1)
// Argument block that RAInitDecoder reads by fixed byte positions. One-byte packing keeps
// subPacketSize at 10, where natural alignment would move it to 12, and the asserts stop the build
// if the layout shifts. The 26 bytes hold only with a four-byte pointer.
struct AudioInitRecord {
    uint32_t sampleRate;
    uint16_t bitsPerSample;
    uint16_t channels;
    uint16_t fixed100;
    uint32_t subPacketSize;
    uint32_t codedFrameSize;
    uint32_t codecDataLength;
    const uint8_t* codecData;
};
#pragma pack(pop)
static_assert(sizeof(AudioInitRecord) == 26, "AudioInitRecord size");
static_assert(offsetof(AudioInitRecord, bitsPerSample) == 4, "bitsPerSample");
static_assert(offsetof(AudioInitRecord, channels) == 6, "channels");
static_assert(offsetof(AudioInitRecord, subPacketSize) == 10, "subPacketSize");
static_assert(offsetof(AudioInitRecord, codedFrameSize) == 14, "codedFrameSize");
static_assert(offsetof(AudioInitRecord, codecDataLength) == 18, "codecDataLength");
static_assert(offsetof(AudioInitRecord, codecData) == 22, "codecData");
