// SPDX-License-Identifier: LGPL-2.1-or-later
// The audio codec library's entry points and the record exchanged with them. The library is
// 32-bit stdcall code built elsewhere: the layout below is fixed, pointers are 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/callconv.h"

#pragma pack(push, 1)
// Handed to RAInitDecoder; packed without gaps, so the 32-bit fields sit at 10, 14 and 18.
struct AudioInitRecord {
    uint32_t sampleRate;
    uint16_t bitsPerSample;     // 16 when the stream gives 0
    uint16_t channels;
    uint16_t fixedHundred;      // always 100
    uint32_t subPacketSize;     // 0 for the AAC family and without a header
    uint32_t codedFrameSize;    // 0 for the AAC family and without a header
    uint32_t codecDataLength;   // 0 when there is no codec data
    const uint8_t* codecData;   // null when there is no codec data
};
#pragma pack(pop)
static_assert(sizeof(AudioInitRecord) == 26, "AudioInitRecord size");
static_assert(offsetof(AudioInitRecord, bitsPerSample) == 4, "bitsPerSample");
static_assert(offsetof(AudioInitRecord, channels) == 6, "channels");
static_assert(offsetof(AudioInitRecord, fixedHundred) == 8, "fixedHundred");
static_assert(offsetof(AudioInitRecord, subPacketSize) == 10, "subPacketSize");
static_assert(offsetof(AudioInitRecord, codedFrameSize) == 14, "codedFrameSize");
static_assert(offsetof(AudioInitRecord, codecDataLength) == 18, "codecDataLength");
static_assert(offsetof(AudioInitRecord, codecData) == 22, "codecData");

constexpr uint16_t kInitRecordFixedValue = 100;
// The last argument of every RADecode call.
constexpr int32_t kDecodeFlagValue = -1;

using RACloseCodecFn = int32_t(RM_STDCALL*)(void* instance);
using RADecodeFn = int32_t(RM_STDCALL*)(void* instance, const uint8_t* frame, int32_t frameLength, uint8_t* pcm,
                                        int32_t* pcmLength, int32_t flag);
using RAFreeDecoderFn = int32_t(RM_STDCALL*)(void* instance);
using RAInitDecoderFn = int32_t(RM_STDCALL*)(void* instance, const AudioInitRecord* record);
using RAOpenCodecFn = int32_t(RM_STDCALL*)(void** instance);
using RAOpenCodec2Fn = int32_t(RM_STDCALL*)(void** instance, const char* codecFolder);
using RASetFlavorFn = int32_t(RM_STDCALL*)(void* instance, uint32_t flavor);
using RASetDLLAccessPathFn = int32_t(RM_STDCALL*)(const char* accessPath);
