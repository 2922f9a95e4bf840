// The video codec library's five operations and the two export names of each, in the order the
// decoder looks them up.
#pragma once

#include <cstddef>

#include "codeclib/codec_exports.h"

enum VideoExport : size_t { kVideoCustomMessage, kVideoFree, kVideoHiveMessage, kVideoInit, kVideoTransform, kVideoExportCount };

extern const CodecExport kVideoCodecExports[kVideoExportCount];
