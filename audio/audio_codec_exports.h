// The audio codec library's nine operations, in the order the decoder looks them up, and what
// the decoder requires of each.
#pragma once

#include <cstddef>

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
