// SPDX-License-Identifier: LGPL-2.1-or-later
// One row of the decoder catalogue as the host reads it, and the entry points it carries.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/callconv.h"
#include "common/host_records.h"

// Fixes the memory layout of a catalogue row, which the host reads directly, and the signatures of
// the functions it calls through that row. The handle type is only declared, since it is passed by
// pointer alone. The checks on size and offsets stop the build when a field moves.
class RMVBDecoder;

using ReservedEntryFn = void(RM_STDCALL*)(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
using CreateDecoderFn = RMVBDecoder*(RM_STDCALL*)(const StreamFormat*, const CodecConfig*);
using DecodeSampleFn = int32_t(RM_STDCALL*)(RMVBDecoder*, const InputSample*);
using GetDecodedOutputFn = void*(RM_STDCALL*)(RMVBDecoder*);
using FlushDecoderFn = void(RM_STDCALL*)(RMVBDecoder*);
using ReleaseDecoderFn = void(RM_STDCALL*)(RMVBDecoder*);

// 128 units of 2 bytes fill 256 bytes, which puts fourcc at offset 256; with its terminator a name
// has at most 127 units.
constexpr size_t kDecoderNameUnits = 128;

#pragma pack(push, 4)
struct DecoderInfo {
    char16_t name[kDecoderNameUnits];  // UTF-16LE, zero-terminated and zero-padded
    uint32_t fourcc;
    int32_t kind;
    int32_t hostValue;
    ReservedEntryFn ReservedEntry1;
    ReservedEntryFn ReservedEntry2;
    CreateDecoderFn CreateDecoder;
    DecodeSampleFn DecodeSample;
    GetDecodedOutputFn GetDecodedOutput;
    FlushDecoderFn FlushDecoder;
    ReleaseDecoderFn ReleaseDecoder;
};
#pragma pack(pop)

static_assert(sizeof(char16_t) == 2, "UTF-16 code units");
// Seven pointers of 4 bytes from offset 268 on give 268 + 28 = 296, so only a build with 32-bit
// pointers passes.
static_assert(sizeof(DecoderInfo) == 296, "DecoderInfo size");
static_assert(offsetof(DecoderInfo, name) == 0, "name");
static_assert(offsetof(DecoderInfo, fourcc) == 256, "fourcc");
static_assert(offsetof(DecoderInfo, kind) == 260, "kind");
static_assert(offsetof(DecoderInfo, hostValue) == 264, "hostValue");
static_assert(offsetof(DecoderInfo, ReservedEntry1) == 268, "ReservedEntry1");
static_assert(offsetof(DecoderInfo, ReservedEntry2) == 272, "ReservedEntry2");
static_assert(offsetof(DecoderInfo, CreateDecoder) == 276, "CreateDecoder");
static_assert(offsetof(DecoderInfo, DecodeSample) == 280, "DecodeSample");
static_assert(offsetof(DecoderInfo, GetDecodedOutput) == 284, "GetDecodedOutput");
static_assert(offsetof(DecoderInfo, FlushDecoder) == 288, "FlushDecoder");
static_assert(offsetof(DecoderInfo, ReleaseDecoder) == 292, "ReleaseDecoder");

// Raise this by one with each added row: an initialiser too many does not compile.
constexpr size_t kCatalogueRows = 14;  // thirteen decoders and the all-zero terminator
constexpr int32_t kCatalogueHostValue = 3;
