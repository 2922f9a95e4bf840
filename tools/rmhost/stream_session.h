// SPDX-License-Identifier: LGPL-2.1-or-later
// One stream of a file on its way through the plug-in, and its opening through the catalogue
// row that serves its fourcc.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/host_records.h"
#include "tools/rm/rm_file.h"
#include "tools/rmhost/plugin_library.h"

namespace rmhost {

// One stream on its way through the plug-in.
struct StreamSession {
    const rm::MediaProperties* stream = nullptr;
    std::vector<uint8_t> header;  // stays alive while the decoder is created
    StreamFormat format{};
    CodecConfig config{};
    std::unique_ptr<DecoderHandle> decoder;
};

// "stream 1 (COOK)", as messages name a stream.
std::string StreamLabel(const rm::MediaProperties& stream, uint32_t fourcc);

// Creates the stream's decoder through the row serving fourcc (kind 2 or 3), with the stream
// format fields the caller filled in. Throws HostError naming the stream when no row serves the
// fourcc, or when the plug-in gives no decoder: then it says whether the codec library was not
// found, lacks entry points or refused the stream, and points to probe.
void OpenStream(StreamSession& session, const PluginLibrary& plugin, uint32_t fourcc, int32_t kind);

}  // namespace rmhost
