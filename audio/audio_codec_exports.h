// SPDX-License-Identifier: LGPL-2.1-or-later
// The audio codec library's nine operations, in the order the decoder looks them up, and what
// the decoder requires of each.
#pragma once

#include <cstddef>

#include "codecapi/audio_codec_api.h"
#include "codeclib/codec_exports.h"

enum AudioExport : size_t {
    kRACloseCodec,
    kRADecode,
    kRAFreeDecoder,
    kRAGetFlavorProperty,
    kRAInitDecoder,
    kRAOpenCodec,
    kRAOpenCodec2,
    kRASetFlavor,
    kRASetDLLAccessPath,
    kAudioExportCount
};

extern const CodecExport kAudioCodecExports[kAudioExportCount];

// The operations the decoder calls; RAGetFlavorProperty is required but never called.
struct AudioEntryPoints {
    RACloseCodecFn RACloseCodec = nullptr;
    RADecodeFn RADecode = nullptr;
    RAFreeDecoderFn RAFreeDecoder = nullptr;
    RAInitDecoderFn RAInitDecoder = nullptr;
    RAOpenCodecFn RAOpenCodec = nullptr;
    RAOpenCodec2Fn RAOpenCodec2 = nullptr;
    RASetFlavorFn RASetFlavor = nullptr;
    RASetDLLAccessPathFn RASetDLLAccessPath = nullptr;
};

constexpr size_t kAudioEntryPointCount = 8;
extern const EntryPointBinding<AudioEntryPoints> kAudioEntryPoints[kAudioEntryPointCount];
