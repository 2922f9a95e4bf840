#include <memory>

#include "audio/ra_decoder.h"
#include "plugin/fourcc.h"
#include "plugin/stream_handle.h"
#include "video/rv_decoder.h"

std::unique_ptr<RMVBBaseDecoder> CreateStreamDecoder(int32_t kind) {
    if (kind == kKindVideo) return std::make_unique<RVDecoder>();
    if (kind == kKindAudio) return std::make_unique<RADecoder>();
    return nullptr;
}
