// SPDX-License-Identifier: LGPL-2.1-or-later
#include <memory>

#include "audio/ra_decoder.h"
#include "common/fourcc.h"
#include "common/make_owned.h"
#include "plugin/stream_handle.h"
#include "video/rv_decoder.h"

// Picks the decoder class by exact kind; any other kind gives null, which OpenStream reports as 0.
std::unique_ptr<RMVBBaseDecoder> CreateStreamDecoder(int32_t kind) {
    if (kind == kKindVideo) return MakeOwned<RVDecoder>();
    if (kind == kKindAudio) return MakeOwned<RADecoder>();
    return nullptr;
}
