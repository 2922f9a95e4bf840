// SPDX-License-Identifier: LGPL-2.1-or-later
#include "plugin/stream_handle.h"

#include <memory>

#include "common/make_owned.h"

namespace rmvb {

RMVBDecoder* CreateOpenedHandle(DecoderFactory factory, const StreamFormat* format, const CodecConfig* config) {
    std::unique_ptr<RMVBDecoder> handle = MakeOwned<RMVBDecoder>(factory);
    if (!handle || handle->OpenStream(format, config) == 0) return nullptr;
    return handle.release();
}

}  // namespace rmvb
