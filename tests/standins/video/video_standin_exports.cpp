// SPDX-License-Identifier: LGPL-2.1-or-later
// The stand-in's export table: thin stdcall wrappers that forward to the portable core. Each
// variant chooses, per family, which operations it exports with STANDIN_RV20_OPS and
// STANDIN_RV40_OPS (bit masks: 1 CustomMessage, 2 Free, 4 HiveMessage, 8 Init, 16 Transform).
// The signatures are the decoder's own prototypes, so a call through its typed pointers is
// well-formed; the core reads the records as raw bytes at their fixed offsets.
#include <cstdint>

#include "common/callconv.h"
#include "tests/standins/video/video_standin_core.h"
#include "codecapi/video_codec_api.h"

#ifndef STANDIN_RV20_OPS
#define STANDIN_RV20_OPS 0
#endif
#ifndef STANDIN_RV40_OPS
#define STANDIN_RV40_OPS 0
#endif

#define STANDIN_EXPORT extern "C" __declspec(dllexport)

// The test's controls: new settings (null restores the defaults).
STANDIN_EXPORT void RM_STDCALL StandinConfigure(const videostandin::Settings* settings) {
    videostandin::Configure(settings);
}

#if (STANDIN_RV20_OPS & 1)
STANDIN_EXPORT int32_t RM_STDCALL RV20toYUV420CustomMessage(const void* message, void* instance) {
    return videostandin::CustomMessage(videostandin::kRV20Names, message, instance);
}
#endif

#if (STANDIN_RV20_OPS & 2)
STANDIN_EXPORT int32_t RM_STDCALL RV20toYUV420Free(void* instance) {
    return videostandin::Free(videostandin::kRV20Names, instance);
}
#endif

#if (STANDIN_RV20_OPS & 4)
STANDIN_EXPORT int32_t RM_STDCALL RV20toYUV420HiveMessage(const void* message, void* instance) {
    return videostandin::HiveMessage(videostandin::kRV20Names, message, instance);
}
#endif

#if (STANDIN_RV20_OPS & 8)
STANDIN_EXPORT int32_t RM_STDCALL RV20toYUV420Init(const VideoInitRecord* record, void** instance) {
    return videostandin::Init(videostandin::kRV20Names, record, instance);
}
#endif

#if (STANDIN_RV20_OPS & 16)
STANDIN_EXPORT int32_t RM_STDCALL RV20toYUV420Transform(const uint8_t* payload, uint8_t* picture,
                                                         const TransformInput* input, TransformOutput* output,
                                                         void* instance) {
    return videostandin::Transform(videostandin::kRV20Names, payload, picture, input, output, instance);
}
#endif

#if (STANDIN_RV40_OPS & 1)
STANDIN_EXPORT int32_t RM_STDCALL RV40toYUV420CustomMessage(const void* message, void* instance) {
    return videostandin::CustomMessage(videostandin::kRV40Names, message, instance);
}
#endif

#if (STANDIN_RV40_OPS & 2)
STANDIN_EXPORT int32_t RM_STDCALL RV40toYUV420Free(void* instance) {
    return videostandin::Free(videostandin::kRV40Names, instance);
}
#endif

#if (STANDIN_RV40_OPS & 4)
STANDIN_EXPORT int32_t RM_STDCALL RV40toYUV420HiveMessage(const void* message, void* instance) {
    return videostandin::HiveMessage(videostandin::kRV40Names, message, instance);
}
#endif

#if (STANDIN_RV40_OPS & 8)
STANDIN_EXPORT int32_t RM_STDCALL RV40toYUV420Init(const VideoInitRecord* record, void** instance) {
    return videostandin::Init(videostandin::kRV40Names, record, instance);
}
#endif

#if (STANDIN_RV40_OPS & 16)
STANDIN_EXPORT int32_t RM_STDCALL RV40toYUV420Transform(const uint8_t* payload, uint8_t* picture,
                                                         const TransformInput* input, TransformOutput* output,
                                                         void* instance) {
    return videostandin::Transform(videostandin::kRV40Names, payload, picture, input, output, instance);
}
#endif
