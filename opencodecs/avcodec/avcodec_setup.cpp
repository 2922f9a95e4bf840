// SPDX-License-Identifier: LGPL-2.1-or-later
#include "opencodecs/avcodec/avcodec_setup.h"

#include <cstring>

#include "opencodecs/avcodec/exclusive_lock.h"

namespace opencodecs {
namespace {

// Prepares a libavcodec decoder in three steps: AllocateDecoder silences the log once per process
// and creates a single-threaded context, SetExtradata gives it a copy of the configuration, and
// OpenDecoder opens it under a process-wide lock. Extradata has to be set before the open, which
// reads it.
void Silent(void*, int, const char*, va_list) {}

INIT_ONCE logOnce = INIT_ONCE_STATIC_INIT;
SRWLOCK openLock = SRWLOCK_INIT;

BOOL CALLBACK SilenceLog(PINIT_ONCE, PVOID, PVOID*) {
    av_log_set_level(AV_LOG_QUIET);
    av_log_set_callback(Silent);
    return TRUE;
}

}  // namespace

CodecContext AllocateDecoder(AVCodecID id) {
    InitOnceExecuteOnce(&logOnce, SilenceLog, nullptr, nullptr);
    const AVCodec* codec = avcodec_find_decoder(id);
    if (codec == nullptr) return nullptr;
    CodecContext context(avcodec_alloc_context3(codec));
    if (context) context->thread_count = 1;
    return context;
}

bool SetExtradata(AVCodecContext& context, const uint8_t* data, size_t size) {
    // Freeing the old bytes first lets a repeated call replace them without a leak.
    av_freep(&context.extradata);
    context.extradata_size = 0;
    if (size == 0) return true;
    // The context takes ownership, so the copy has to come from libavutil's allocator, which
    // avcodec_free_context releases it with.
    auto* copy = static_cast<uint8_t*>(av_mallocz(size + AV_INPUT_BUFFER_PADDING_SIZE));
    if (copy == nullptr) return false;
    std::memcpy(copy, data, size);
    context.extradata = copy;
    context.extradata_size = int(size);
    return true;
}

int OpenDecoder(AVCodecContext& context) {
    ExclusiveLock locked(openLock);
    return avcodec_open2(&context, context.codec, nullptr);
}

}  // namespace opencodecs
