// SPDX-License-Identifier: LGPL-2.1-or-later
// The stand-in's export table: thin stdcall wrappers that forward to the portable core. Each
// variant chooses the operations it exports with STANDIN_AUDIO_OPS (bit masks: 1 RACloseCodec,
// 2 RADecode, 4 RAFreeDecoder, 8 RAGetFlavorProperty, 16 RAInitDecoder, 32 RAOpenCodec,
// 64 RAOpenCodec2, 128 RASetFlavor, 256 RASetDLLAccessPath). The signatures follow the
// decoder's own prototypes, so a call through its typed pointers is well-formed.
#include <cstdint>

#include "codecapi/audio_codec_api.h"
#include "common/callconv.h"
#include "tests/standins/audio/audio_standin_core.h"

#ifndef STANDIN_AUDIO_OPS
#define STANDIN_AUDIO_OPS 0
#endif

#define STANDIN_EXPORT extern "C" __declspec(dllexport)

// The test's controls: new settings (null restores the defaults).
STANDIN_EXPORT void RM_STDCALL StandinConfigure(const audiostandin::Settings* settings) {
    audiostandin::Configure(settings);
}

#if (STANDIN_AUDIO_OPS & 1)
STANDIN_EXPORT int32_t RM_STDCALL RACloseCodec(void* instance) { return audiostandin::CloseCodec(instance); }
#endif

#if (STANDIN_AUDIO_OPS & 2)
STANDIN_EXPORT int32_t RM_STDCALL RADecode(void* instance, const uint8_t* frame, int32_t frameLength, uint8_t* pcm,
                                           int32_t* pcmLength, int32_t flag) {
    return audiostandin::Decode(instance, frame, frameLength, pcm, pcmLength, flag);
}
#endif

#if (STANDIN_AUDIO_OPS & 4)
STANDIN_EXPORT int32_t RM_STDCALL RAFreeDecoder(void* instance) { return audiostandin::FreeDecoder(instance); }
#endif

#if (STANDIN_AUDIO_OPS & 8)
STANDIN_EXPORT void RM_STDCALL RAGetFlavorProperty() { audiostandin::GetFlavorProperty(); }
#endif

#if (STANDIN_AUDIO_OPS & 16)
STANDIN_EXPORT int32_t RM_STDCALL RAInitDecoder(void* instance, const AudioInitRecord* record) {
    return audiostandin::InitDecoder(instance, record);
}
#endif

#if (STANDIN_AUDIO_OPS & 32)
STANDIN_EXPORT int32_t RM_STDCALL RAOpenCodec(void** instance) { return audiostandin::OpenCodec(instance); }
#endif

#if (STANDIN_AUDIO_OPS & 64)
STANDIN_EXPORT int32_t RM_STDCALL RAOpenCodec2(void** instance, const char* codecFolder) {
    return audiostandin::OpenCodec2(instance, codecFolder);
}
#endif

#if (STANDIN_AUDIO_OPS & 128)
STANDIN_EXPORT int32_t RM_STDCALL RASetFlavor(void* instance, uint32_t flavor) {
    return audiostandin::SetFlavor(instance, flavor);
}
#endif

#if (STANDIN_AUDIO_OPS & 256)
STANDIN_EXPORT int32_t RM_STDCALL RASetDLLAccessPath(const char* accessPath) {
    return audiostandin::SetDLLAccessPath(accessPath);
}
#endif
