// SPDX-License-Identifier: LGPL-2.1-or-later
// The video codec library's entry points. Each operation is exported under its RV20toYUV420
// and its RV40toYUV420 name (the .def file gives the second names), so the one library serves
// every RealVideo version under the file names the plug-in asks for.
#include "codecapi/codec_status.h"
#include "opencodecs/avcodec/host_handle.h"
#include "opencodecs/video/rv_codec.h"
#include "common/make_owned.h"

using opencodecs::RvCodec;

extern "C" {

int32_t RM_STDCALL RV20toYUV420Init(const VideoInitRecord* record, void** instance) {
    if (record == nullptr || instance == nullptr) return kInvalidArgument;
    std::unique_ptr<RvCodec> codec = MakeOwned<RvCodec>(*record);
    if (!codec) return kOutOfMemory;
    if (!codec->Supported()) return kFail;
    *instance = opencodecs::GiveToHost(std::move(codec));
    return kOk;
}

int32_t RM_STDCALL RV20toYUV420Free(void* instance) {
    if (instance == nullptr) return kInvalidArgument;
    opencodecs::TakeFromHost<RvCodec>(instance).reset();
    return kOk;
}

int32_t RM_STDCALL RV20toYUV420CustomMessage(const void* message, void* instance) {
    if (instance == nullptr) return kInvalidArgument;
    return static_cast<RvCodec*>(instance)->CustomMessage(message);
}

int32_t RM_STDCALL RV20toYUV420HiveMessage(const void* message, void* instance) {
    if (instance == nullptr) return kInvalidArgument;
    return static_cast<RvCodec*>(instance)->HiveMessage(message);
}

int32_t RM_STDCALL RV20toYUV420Transform(const uint8_t* payload, uint8_t* picture, const TransformInput* input,
                                         TransformOutput* output, void* instance) {
    if (instance == nullptr || input == nullptr || output == nullptr) return kInvalidArgument;
    return static_cast<RvCodec*>(instance)->Transform(payload, picture, *input, *output);
}

}  // extern "C"
