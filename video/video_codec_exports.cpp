// SPDX-License-Identifier: LGPL-2.1-or-later
#include "video/video_codec_exports.h"

// All five are required: a library without HiveMessage is refused, although only Flush calls it.
const CodecExport kVideoCodecExports[kVideoExportCount] = {
    {"CustomMessage", "RV20toYUV420CustomMessage", "RV40toYUV420CustomMessage", ExportNeed::Required},
    {"Free", "RV20toYUV420Free", "RV40toYUV420Free", ExportNeed::Required},
    {"HiveMessage", "RV20toYUV420HiveMessage", "RV40toYUV420HiveMessage", ExportNeed::Required},
    {"Init", "RV20toYUV420Init", "RV40toYUV420Init", ExportNeed::Required},
    {"Transform", "RV20toYUV420Transform", "RV40toYUV420Transform", ExportNeed::Required},
};

// Each row ties one function pointer of VideoEntryPoints to the enumerator that numbers its row in
// kVideoCodecExports, so the enum and the names table must keep the same order. With two name rows
// swapped, a pointer would receive the address of a function with another signature, and the
// compiler could not notice.
const EntryPointBinding<VideoEntryPoints> kVideoEntryPoints[kVideoExportCount] = {
    BindRow<&VideoEntryPoints::CustomMessage>(kVideoCustomMessage),
    BindRow<&VideoEntryPoints::Free>(kVideoFree),
    BindRow<&VideoEntryPoints::HiveMessage>(kVideoHiveMessage),
    BindRow<&VideoEntryPoints::Init>(kVideoInit),
    BindRow<&VideoEntryPoints::Transform>(kVideoTransform),
};
