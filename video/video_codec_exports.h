// SPDX-License-Identifier: LGPL-2.1-or-later
// The video codec library's five operations and the two export names of each, in the order the
// decoder looks them up.
#pragma once

#include <cstddef>

#include "codeclib/codec_exports.h"
#include "codecapi/video_codec_api.h"

enum VideoExport : size_t { kVideoCustomMessage, kVideoFree, kVideoHiveMessage, kVideoInit, kVideoTransform, kVideoExportCount };

extern const CodecExport kVideoCodecExports[kVideoExportCount];

// The operations the decoder calls, each under the name its table row found.
struct VideoEntryPoints {
    VideoCustomMessageFn CustomMessage = nullptr;
    VideoFreeFn Free = nullptr;
    VideoHiveMessageFn HiveMessage = nullptr;
    VideoInitFn Init = nullptr;
    VideoTransformFn Transform = nullptr;
};

extern const EntryPointBinding<VideoEntryPoints> kVideoEntryPoints[kVideoExportCount];
