// SPDX-License-Identifier: LGPL-2.1-or-later
// The video codec library's entry points and the records exchanged with them. The library is
// 32-bit stdcall code built elsewhere: every layout below is fixed, pointers are 4 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/callconv.h"

// Creation record handed to Init.
struct VideoInitRecord {
    uint16_t recordType;   // 11
    uint16_t codedWidth;
    uint16_t codedHeight;
    uint16_t reserved6;    // 0
    uint32_t reserved8;    // 0
    uint32_t subFormat;
    uint32_t outputType;   // 1
    uint32_t version;
};
static_assert(sizeof(VideoInitRecord) == 24, "VideoInitRecord size");
static_assert(offsetof(VideoInitRecord, codedWidth) == 2, "codedWidth");
static_assert(offsetof(VideoInitRecord, codedHeight) == 4, "codedHeight");
static_assert(offsetof(VideoInitRecord, reserved6) == 6, "reserved6");
static_assert(offsetof(VideoInitRecord, reserved8) == 8, "reserved8");
static_assert(offsetof(VideoInitRecord, subFormat) == 12, "subFormat");
static_assert(offsetof(VideoInitRecord, outputType) == 16, "outputType");
static_assert(offsetof(VideoInitRecord, version) == 20, "version");

constexpr uint16_t kVideoInitRecordType = 11;
constexpr uint32_t kVideoInitOutputType = 1;

// Custom message 36: the picture sizes the stream may switch between.
struct SizeListMessage {
    uint32_t messageId;  // 36
    uint32_t pairCount;  // 1 to 8
    uint32_t* sizes;     // pairCount (width, height) pairs
};
static_assert(sizeof(SizeListMessage) == 12, "SizeListMessage size");
static_assert(offsetof(SizeListMessage, pairCount) == 4, "pairCount");
static_assert(offsetof(SizeListMessage, sizes) == 8, "sizes");

constexpr uint32_t kSizeListMessageId = 36;
constexpr uint32_t kMaxSizeListPairs = 8;

// Input of one Transform call: the packet's segment table and time.
struct TransformInput {
    uint32_t payloadLength;
    uint32_t reserved4;             // 0
    uint32_t segmentCountMinusOne;  // packet byte 0
    const uint8_t* segmentTable;    // packet byte 1
    uint32_t reserved16;            // 0
    uint32_t timeMs;
};
static_assert(sizeof(TransformInput) == 24, "TransformInput size");
static_assert(offsetof(TransformInput, reserved4) == 4, "reserved4");
static_assert(offsetof(TransformInput, segmentCountMinusOne) == 8, "segmentCountMinusOne");
static_assert(offsetof(TransformInput, segmentTable) == 12, "segmentTable");
static_assert(offsetof(TransformInput, reserved16) == 16, "reserved16");
static_assert(offsetof(TransformInput, timeMs) == 20, "timeMs");

// Filled by Transform; cleared before every call.
struct TransformOutput {
    uint32_t pictureFlags;  // bit 0: a picture was produced
    uint32_t reserved4;
    uint32_t timeMs;
    uint32_t decodedWidth;
    uint32_t decodedHeight;
};
static_assert(sizeof(TransformOutput) == 20, "TransformOutput size");
static_assert(offsetof(TransformOutput, reserved4) == 4, "reserved4");
static_assert(offsetof(TransformOutput, timeMs) == 8, "timeMs");
static_assert(offsetof(TransformOutput, decodedWidth) == 12, "decodedWidth");
static_assert(offsetof(TransformOutput, decodedHeight) == 16, "decodedHeight");

constexpr uint32_t kPictureProduced = 1;

// Hive message 20: the codec forgets the pictures it holds.
struct FlushMessage {
    uint32_t messageId;  // 20
    uint32_t value;      // 0
};
static_assert(sizeof(FlushMessage) == 8, "FlushMessage size");
static_assert(offsetof(FlushMessage, value) == 4, "value");

constexpr uint32_t kFlushMessageId = 20;

// The five operations, each exported under an RV20toYUV420 or an RV40toYUV420 name.
using VideoCustomMessageFn = int32_t(RM_STDCALL*)(const void* message, void* instance);
using VideoFreeFn = int32_t(RM_STDCALL*)(void* instance);
using VideoHiveMessageFn = int32_t(RM_STDCALL*)(const void* message, void* instance);
using VideoInitFn = int32_t(RM_STDCALL*)(const VideoInitRecord* record, void** instance);
using VideoTransformFn = int32_t(RM_STDCALL*)(const uint8_t* payload, uint8_t* picture, const TransformInput* input,
                                              TransformOutput* output, void* instance);
