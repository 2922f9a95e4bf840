// SPDX-License-Identifier: LGPL-2.1-or-later
// Sample audio codec library (sample_cook.dll, copied as COOK.dll by the demo): it is not the
// vendor's codec. It exports the nine RealAudio entry-point names and decodes the project's own
// PCM-in-frames format (sample_formats.h). It never writes more PCM than the capacity it is
// given, and it refuses frames of another length than the coded frame size it was set up with.
#include <windows.h>

#include <cstring>
#include <new>

#include "codecapi/audio_codec_api.h"
#include "codecapi/codec_status.h"
#include "common/callconv.h"
#include "tools/samples/sample_formats.h"

#define SAMPLE_EXPORT extern "C" __declspec(dllexport)

namespace {

constexpr size_t kMaxInstances = 64;

struct SampleAudioCodec {
    bool initialised = false;
    uint32_t channels = 0;
    uint32_t frameSize = 0;
    char folder[MAX_PATH] = {};
};

// Live instances: both open operations may be called on the same handle, and the second must
// keep the instance the first made rather than leak it. A slim lock needs no kernel object, so
// the library can be loaded and unloaded without end.
SRWLOCK lock = SRWLOCK_INIT;
SampleAudioCodec* live[kMaxInstances] = {};

class Locked {
public:
    Locked() { AcquireSRWLockExclusive(&lock); }
    ~Locked() { ReleaseSRWLockExclusive(&lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

SampleAudioCodec** SlotOf(const void* handle) {
    for (SampleAudioCodec*& slot : live) {
        if (slot == handle) return &slot;
    }
    return nullptr;
}

SampleAudioCodec* Instance(void* handle) {
    if (handle == nullptr) return nullptr;
    Locked locked;
    SampleAudioCodec** slot = SlotOf(handle);
    return slot != nullptr ? *slot : nullptr;
}

void KeepFolder(SampleAudioCodec& codec, const char* folder) {
    if (folder == nullptr) return;
    std::strncpy(codec.folder, folder, sizeof(codec.folder) - 1);
}

int32_t Open(void** instance, const char* folder) {
    if (instance == nullptr) return kInvalidArgument;
    if (SampleAudioCodec* existing = Instance(*instance)) {
        KeepFolder(*existing, folder);
        return 0;
    }
    auto* codec = new (std::nothrow) SampleAudioCodec;
    if (codec == nullptr) return kFail;
    KeepFolder(*codec, folder);
    {
        Locked locked;
        if (SampleAudioCodec** slot = SlotOf(nullptr)) {
            *slot = codec;
            *instance = codec;
            return 0;
        }
    }
    delete codec;
    return kFail;
}

}  // namespace

SAMPLE_EXPORT int32_t RM_STDCALL RASetDLLAccessPath(const char* path) { return path != nullptr ? 0 : kInvalidArgument; }

SAMPLE_EXPORT int32_t RM_STDCALL RAOpenCodec2(void** instance, const char* folder) { return Open(instance, folder); }

SAMPLE_EXPORT int32_t RM_STDCALL RAOpenCodec(void** instance) { return Open(instance, nullptr); }

SAMPLE_EXPORT int32_t RM_STDCALL RAInitDecoder(void* instance, const AudioInitRecord* record) {
    SampleAudioCodec* codec = Instance(instance);
    if (codec == nullptr || record == nullptr) return kInvalidArgument;
    if (record->bitsPerSample != 16 || record->channels == 0 || record->codedFrameSize <= 4) return kFail;
    if (record->codecDataLength < 4 || record->codecData == nullptr ||
        std::memcmp(record->codecData, samples::kAudioCodecDataMagic, 4) != 0) {
        return kFail;
    }
    codec->channels = record->channels;
    codec->frameSize = record->codedFrameSize;
    codec->initialised = true;
    return 0;
}

SAMPLE_EXPORT int32_t RM_STDCALL RASetFlavor(void* instance, uint32_t) { return Instance(instance) ? 0 : kInvalidArgument; }

SAMPLE_EXPORT void* RM_STDCALL RAGetFlavorProperty(void* instance, uint32_t, uint32_t, uint16_t* length) {
    if (length != nullptr) *length = 0;
    (void)instance;
    return nullptr;
}

SAMPLE_EXPORT int32_t RM_STDCALL RAFreeDecoder(void* instance) {
    SampleAudioCodec* codec = Instance(instance);
    if (codec == nullptr) return kInvalidArgument;
    codec->initialised = false;
    return 0;
}

SAMPLE_EXPORT int32_t RM_STDCALL RACloseCodec(void* instance) {
    SampleAudioCodec* codec = Instance(instance);
    if (codec == nullptr) return kInvalidArgument;
    {
        Locked locked;
        if (SampleAudioCodec** slot = SlotOf(codec)) *slot = nullptr;
    }
    delete codec;
    return 0;
}

SAMPLE_EXPORT int32_t RM_STDCALL RADecode(void* instance, const uint8_t* frame, int32_t length, uint8_t* pcm,
                                          int32_t* pcmBytes, int32_t) {
    SampleAudioCodec* codec = Instance(instance);
    if (codec == nullptr || !codec->initialised || frame == nullptr || pcm == nullptr || pcmBytes == nullptr) {
        return kInvalidArgument;
    }
    const int32_t capacity = *pcmBytes;
    *pcmBytes = 0;
    if (length < 0 || capacity < 0 || uint32_t(length) != codec->frameSize || uint32_t(length) < samples::kAudioFrameHeaderSize ||
        std::memcmp(frame, samples::kAudioFrameMagic, 2) != 0) {
        return kFail;
    }
    const uint64_t bytes = uint64_t(samples::Little16(frame + 2)) * codec->channels * 2;
    if (bytes > uint32_t(length) - samples::kAudioFrameHeaderSize || bytes > uint32_t(capacity)) return kFail;
    std::memcpy(pcm, frame + samples::kAudioFrameHeaderSize, size_t(bytes));
    *pcmBytes = int32_t(bytes);
    return 0;
}
