// SPDX-License-Identifier: LGPL-2.1-or-later
// A robust stand-in audio codec library for the randomized host driver: every operation, random
// statuses and output lengths. RADecode reads the whole frame it is handed and writes at most
// the capacity it is given, as the plug-in relies on; anything the plug-in passes wrongly (a
// bad instance, a negative length, a wrong flag) ends the process.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "codecapi/codec_status.h"
#include "codecapi/audio_codec_api.h"
#include "common/callconv.h"
#include "tests/driver/driver_rng.h"

namespace {

// Ends the process on a call no plug-in may make, saying which.
[[noreturn]] void Die(const char* what) {
    std::fprintf(stderr, "stand-in codec: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

constexpr uint32_t kMagic = 0x41494E53;  // "SNIA"
uint32_t instancesMade = 0;

struct Instance {
    uint32_t magic;
    DriverRng rng;
    bool initialised;
};

// Built like the plug-in, without the C++ exception runtime, so the library can be loaded and
// unloaded as often as the plug-in's streams come and go.
Instance* Make(const Instance& value) { return new (std::nothrow) Instance(value); }

void Destroy(Instance* instance) {
    instance->magic = 0;
    delete instance;
}

Instance* Checked(void* handle) {
    auto* instance = static_cast<Instance*>(handle);
    if (instance == nullptr || instance->magic != kMagic) Die("not an instance of this library");
    return instance;
}

uint32_t Touch(const uint8_t* bytes, uint32_t count) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) sum += bytes[i];
    return sum;
}

// Both open operations may be called on one handle field: the second keeps the first's instance.
int32_t Open(void** handle) {
    if (handle == nullptr) Die("RAOpenCodec without a handle field");
    if (*handle != nullptr && static_cast<Instance*>(*handle)->magic == kMagic) return 0;
    Instance* instance = Make(Instance{kMagic, DriverRng(0x1234567u + ++instancesMade), false});
    if (instance == nullptr) return kFail;
    *handle = instance;
    return 0;
}

}  // namespace

#define DRIVER_EXPORT extern "C" __declspec(dllexport)

DRIVER_EXPORT int32_t RM_STDCALL RASetDLLAccessPath(const char* path) {
    if (path == nullptr || std::strncmp(path, "DT_Codecs=", 10) != 0) Die("access path without DT_Codecs=");
    return 0;
}

DRIVER_EXPORT int32_t RM_STDCALL RAOpenCodec2(void** handle, const char* folder) {
    if (folder == nullptr) Die("RAOpenCodec2 without a folder");
    return Open(handle);
}

DRIVER_EXPORT int32_t RM_STDCALL RAOpenCodec(void** handle) { return Open(handle); }

DRIVER_EXPORT int32_t RM_STDCALL RAInitDecoder(void* handle, const AudioInitRecord* record) {
    Instance* instance = Checked(handle);
    if (record == nullptr || record->fixedHundred != kInitRecordFixedValue) Die("bad init record");
    if (record->codecDataLength != 0 && record->codecData == nullptr) Die("codec data length without data");
    Touch(record->codecData, record->codecDataLength);
    // Each stream's answers follow from its own set-up, since a fresh load starts every count anew.
    instance->rng = DriverRng((record->sampleRate * 2654435761u) ^ (record->codedFrameSize * 40503u) ^
                              (record->subPacketSize << 7) ^ record->codecDataLength ^ (instancesMade << 20));
    instance->initialised = true;
    return instance->rng.OneIn(25) ? kFail : 0;
}

DRIVER_EXPORT int32_t RM_STDCALL RASetFlavor(void* handle, uint32_t) {
    return Checked(handle)->rng.OneIn(25) ? -1 : 0;
}

DRIVER_EXPORT int32_t RM_STDCALL RAFreeDecoder(void* handle) {
    Checked(handle)->initialised = false;
    return 0;
}

DRIVER_EXPORT int32_t RM_STDCALL RACloseCodec(void* handle) {
    Destroy(Checked(handle));
    return 0;
}

DRIVER_EXPORT int32_t RM_STDCALL RADecode(void* handle, const uint8_t* frame, int32_t frameLength, uint8_t* pcm,
                                         int32_t* pcmLength, int32_t flag) {
    Instance* instance = Checked(handle);
    if (!instance->initialised || flag != kDecodeFlagValue || frameLength < 0 || pcmLength == nullptr ||
        *pcmLength <= 0 || frame == nullptr || pcm == nullptr) {
        Die("RADecode with bad arguments");
    }
    Touch(frame, uint32_t(frameLength));
    DriverRng& rng = instance->rng;
    const int32_t capacity = *pcmLength;
    if (rng.OneIn(10)) {
        *pcmLength = 0;
        return kFail;
    }
    const uint32_t pick = rng.Below(8);
    const int32_t produced = pick == 0 ? 0 : pick == 1 ? capacity : int32_t(rng.Below(uint32_t(capacity) < 8192 ? uint32_t(capacity) : 8192u) + 1);
    std::memset(pcm, int(rng.Below(256)), size_t(produced));
    *pcmLength = produced;
    return 0;
}

DRIVER_EXPORT void RM_STDCALL RAGetFlavorProperty() { Die("RAGetFlavorProperty called"); }  // must exist, is never called
