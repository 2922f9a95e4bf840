// SPDX-License-Identifier: LGPL-2.1-or-later
// Which decoder serves a media kind: the video decoder for kind 2, the audio decoder for kind 3.
#pragma once

#include <cstdint>
#include <memory>

#include "common/base_decoder.h"

namespace rmvb {

// Makes the decoder for a media kind, or null for a kind no decoder serves (or no memory).
using DecoderFactory = std::unique_ptr<RMVBBaseDecoder> (*)(int32_t kind);

std::unique_ptr<RMVBBaseDecoder> CreateStreamDecoder(int32_t kind);

}  // namespace rmvb
