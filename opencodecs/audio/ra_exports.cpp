// SPDX-License-Identifier: LGPL-2.1-or-later
// The audio codec library's entry points. The same source serves every audio library; each is
// built with the fourcc of its file name (OPENCODEC_AUDIO_FOURCC), which chooses the decoder.
#include "codecapi/audio_codec_api.h"
#include "opencodecs/audio/live_instances.h"
#include "opencodecs/audio/ra_codec.h"
#include "codecapi/codec_status.h"
#include "opencodecs/avcodec/host_handle.h"
#include "common/fourcc.h"
#include "common/make_owned.h"

#ifndef OPENCODEC_AUDIO_FOURCC
#error "OPENCODEC_AUDIO_FOURCC names the library's fourcc, e.g. \"COOK\""
#endif

using opencodecs::RaCodec;

namespace {

// Provides the C entry points of an audio library; those that work on an open instance look its
// handle up in the live list before passing the call to RaCodec. OpenInstance lists a new instance
// and then gives its ownership to the host, and RACloseCodec takes it back and destroys it.
// RAFreeDecoder only drops the decoder, so the same handle can be initialised again. Decoding
// needs an open, then RAInitDecoder, and for SIPR also RASetFlavor.
constexpr char kFourcc[] = OPENCODEC_AUDIO_FOURCC;
// Four characters and the terminating zero make 5 bytes.
static_assert(sizeof(kFourcc) == 5, "a fourcc has four characters");

int32_t OpenInstance(void** instance) {
    if (instance == nullptr) return kInvalidArgument;
    // A live handle is kept as it is; any other value in the field is overwritten with a new
    // instance.
    if (*instance != nullptr && opencodecs::IsLive(*instance)) return kOk;
    std::unique_ptr<RaCodec> codec = MakeOwned<RaCodec>(MakeFourcc(kFourcc[0], kFourcc[1], kFourcc[2], kFourcc[3]));
    if (!codec) return kOutOfMemory;
    opencodecs::AddLive(codec.get());
    *instance = opencodecs::GiveToHost(std::move(codec));
    return kOk;
}

// Gives null for a handle that is not listed, without dereferencing it. IsLive compares the
// address of the Listed base with a handle made from an RaCodec pointer, so Listed has to stay at
// the very start of RaCodec.
RaCodec* Live(void* instance) {
    return instance != nullptr && opencodecs::IsLive(instance) ? static_cast<RaCodec*>(instance) : nullptr;
}

}  // namespace

extern "C" {

int32_t RM_STDCALL RASetDLLAccessPath(const char*) { return kOk; }

int32_t RM_STDCALL RAOpenCodec(void** instance) { return OpenInstance(instance); }

int32_t RM_STDCALL RAOpenCodec2(void** instance, const char*) { return OpenInstance(instance); }

int32_t RM_STDCALL RAInitDecoder(void* instance, const AudioInitRecord* record) {
    RaCodec* codec = Live(instance);
    if (codec == nullptr || record == nullptr) return kInvalidArgument;
    return codec->Init(*record);
}

int32_t RM_STDCALL RASetFlavor(void* instance, uint32_t flavor) {
    RaCodec* codec = Live(instance);
    if (codec == nullptr) return kInvalidArgument;
    return codec->SetFlavor(flavor);
}

// Flavor properties are not offered: the library has no flavor table of its own.
void* RM_STDCALL RAGetFlavorProperty(void*, uint32_t, uint32_t, uint16_t* size) {
    if (size != nullptr) *size = 0;
    return nullptr;
}

int32_t RM_STDCALL RADecode(void* instance, const uint8_t* frame, int32_t frameLength, uint8_t* pcm,
                            int32_t* pcmLength, int32_t) {
    RaCodec* codec = Live(instance);
    if (codec == nullptr) {
        // Decode is not reached here, so the length is zeroed as Decode would do; otherwise the
        // host could take its own capacity for decoded bytes.
        if (pcmLength != nullptr) *pcmLength = 0;
        return kInvalidArgument;
    }
    return codec->Decode(frame, frameLength, pcm, pcmLength);
}

int32_t RM_STDCALL RAFreeDecoder(void* instance) {
    RaCodec* codec = Live(instance);
    if (codec == nullptr) return kInvalidArgument;
    codec->FreeDecoder();
    return kOk;
}

int32_t RM_STDCALL RACloseCodec(void* instance) {
    RaCodec* codec = Live(instance);
    if (codec == nullptr) return kInvalidArgument;
    // Unlisted before it is destroyed, so that the list never links to freed memory.
    opencodecs::RemoveLive(codec);
    opencodecs::TakeFromHost<RaCodec>(codec).reset();
    return kOk;
}

}  // extern "C"
