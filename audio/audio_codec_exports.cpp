// SPDX-License-Identifier: LGPL-2.1-or-later
#include "audio/audio_codec_exports.h"

// RAGetFlavorProperty is required although nothing calls it; one of the two open operations
// is enough.
const CodecExport kAudioCodecExports[kAudioExportCount] = {
    {"RACloseCodec", "RACloseCodec", nullptr, ExportNeed::Required},
    {"RADecode", "RADecode", nullptr, ExportNeed::Required},
    {"RAFreeDecoder", "RAFreeDecoder", nullptr, ExportNeed::Required},
    {"RAGetFlavorProperty", "RAGetFlavorProperty", nullptr, ExportNeed::Required},
    {"RAInitDecoder", "RAInitDecoder", nullptr, ExportNeed::Required},
    {"RAOpenCodec", "RAOpenCodec", nullptr, ExportNeed::OneOfOpen},
    {"RAOpenCodec2", "RAOpenCodec2", nullptr, ExportNeed::OneOfOpen},
    {"RASetFlavor", "RASetFlavor", nullptr, ExportNeed::Optional},
    {"RASetDLLAccessPath", "RASetDLLAccessPath", nullptr, ExportNeed::Optional},
};

// Each row ties a field of AudioEntryPoints to an AudioExport index, so the enum and the rows of
// kAudioCodecExports must stay in the same order. RAGetFlavorProperty has no field and so no row
// here, which gives eight bindings for nine exports. RADecoder calls RADecode and RAInitDecoder
// without a null test, relying on their being Required, but tests both open operations and the two
// Optional ones before each call.
const EntryPointBinding<AudioEntryPoints> kAudioEntryPoints[kAudioEntryPointCount] = {
    BindRow<&AudioEntryPoints::RACloseCodec>(kRACloseCodec),
    BindRow<&AudioEntryPoints::RADecode>(kRADecode),
    BindRow<&AudioEntryPoints::RAFreeDecoder>(kRAFreeDecoder),
    BindRow<&AudioEntryPoints::RAInitDecoder>(kRAInitDecoder),
    BindRow<&AudioEntryPoints::RAOpenCodec>(kRAOpenCodec),
    BindRow<&AudioEntryPoints::RAOpenCodec2>(kRAOpenCodec2),
    BindRow<&AudioEntryPoints::RASetFlavor>(kRASetFlavor),
    BindRow<&AudioEntryPoints::RASetDLLAccessPath>(kRASetDLLAccessPath),
};
