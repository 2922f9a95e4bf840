// SPDX-License-Identifier: LGPL-2.1-or-later
// A robust stand-in video codec library for the randomized host driver: exports every operation
// under both name families and answers with random statuses, picture flags, times and decoded
// sizes. Like a real codec it writes decodedWidth x decodedHeight x 3 / 2 bytes, and only for a
// size it was told the stream may use; it reads the whole payload and segment table, so a wrong
// length handed over by the plug-in faults here.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "codecapi/codec_status.h"
#include "common/callconv.h"
#include "tests/driver/driver_rng.h"
#include "codecapi/video_codec_api.h"

namespace {

// Ends the process on a call no plug-in may make, saying which.
[[noreturn]] void Die(const char* what) {
    std::fprintf(stderr, "stand-in codec: %s\n", what);
    std::fflush(stderr);
    std::abort();
}

constexpr uint32_t kMagic = 0x56494E53;  // "SNIV"
uint32_t instancesMade = 0;

struct Instance {
    uint32_t magic;
    DriverRng rng;
    uint32_t sizes[2 * 9];
    uint32_t sizeCount;
    uint64_t maxPixels;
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

void Announce(Instance* instance, uint32_t width, uint32_t height) {
    if (instance->sizeCount < 9) {
        instance->sizes[2 * instance->sizeCount] = width;
        instance->sizes[2 * instance->sizeCount + 1] = height;
        ++instance->sizeCount;
    }
    const uint64_t pixels = uint64_t(width) * height;
    if (pixels > instance->maxPixels) instance->maxPixels = pixels;
}

int32_t Status(DriverRng& rng) { return rng.OneIn(12) ? kFail : int32_t(rng.Below(2)); }

uint32_t Touch(const uint8_t* bytes, uint32_t count) {
    uint32_t sum = 0;
    for (uint32_t i = 0; i < count; ++i) sum += bytes[i];
    return sum;
}

int32_t Init(const VideoInitRecord* record, void** handle) {
    if (record == nullptr || handle == nullptr || record->recordType != kVideoInitRecordType) Die("bad init record");
    Instance* instance = Make(Instance{kMagic, DriverRng((record->codedWidth * 2654435761u) ^ (record->codedHeight * 40503u) ^
                                                         record->subFormat ^ record->version ^ (++instancesMade << 20)),
                                       {}, 0, 0});
    if (instance == nullptr) return kFail;
    Announce(instance, record->codedWidth, record->codedHeight);
    *handle = instance;
    return instance->rng.OneIn(20) ? kFail : 0;
}

int32_t CustomMessage(const void* message, void* handle) {
    Instance* instance = Checked(handle);
    const auto* list = static_cast<const SizeListMessage*>(message);
    if (list->messageId != kSizeListMessageId || list->pairCount < 1 || list->pairCount > kMaxSizeListPairs) Die("bad size list message");
    for (uint32_t i = 0; i < list->pairCount; ++i) Announce(instance, list->sizes[2 * i], list->sizes[2 * i + 1]);
    return instance->rng.OneIn(20) ? -1 : 0;
}

int32_t Free(void* handle) {
    Destroy(Checked(handle));
    return 0;
}

int32_t HiveMessage(const void* message, void* handle) {
    Instance* instance = Checked(handle);
    const auto* flush = static_cast<const FlushMessage*>(message);
    if (flush->messageId != kFlushMessageId || flush->value != 0) Die("bad flush message");
    return Status(instance->rng);
}

int32_t Transform(const uint8_t* payload, uint8_t* picture, const TransformInput* input, TransformOutput* output,
                  void* handle) {
    Instance* instance = Checked(handle);
    if (input->payloadLength > 0x7FFFFFFFu || input->segmentCountMinusOne > 255) Die("bad transform input");
    Touch(input->segmentTable, 8 * (input->segmentCountMinusOne + 1));
    Touch(payload, input->payloadLength);
    DriverRng& rng = instance->rng;
    const int32_t status = Status(rng);
    output->pictureFlags = rng.OneIn(6) ? 0 : 1;
    output->timeMs = rng.OneIn(8) ? rng.Next() : input->timeMs;
    uint32_t width = 0, height = 0;
    const uint32_t pick = rng.Below(16);
    if (pick < 12 && instance->sizeCount > 0) {
        const uint32_t entry = rng.Below(instance->sizeCount);
        width = instance->sizes[2 * entry];
        height = instance->sizes[2 * entry + 1];
        if (pick >= 9) {  // a smaller picture than announced
            width = width / (1 + rng.Below(3));
            height = height / (1 + rng.Below(3));
        }
    } else if (pick < 14) {
        // Reported, never written: larger than any buffer the plug-in may hold (the largest size
        // a header can announce is 2000 x 2000), so it must be refused. A size within the buffer
        // that the codec did not write would hand the host whatever the heap held there.
        width = 4000 + rng.Below(4000);
        height = 4000 + rng.Below(4000);
    }
    output->decodedWidth = width;
    output->decodedHeight = height;
    const uint64_t pixels = uint64_t(width) * height;
    if (status >= 0 && (output->pictureFlags & 1) != 0 && pixels <= instance->maxPixels) {
        std::memset(picture, int(rng.Below(256)), size_t(pixels) * 3 / 2);
    }
    return status;
}

}  // namespace

#define DRIVER_EXPORT extern "C" __declspec(dllexport)

DRIVER_EXPORT int32_t RM_STDCALL RV20toYUV420CustomMessage(const void* m, void* i) { return CustomMessage(m, i); }
DRIVER_EXPORT int32_t RM_STDCALL RV20toYUV420Free(void* i) { return Free(i); }
DRIVER_EXPORT int32_t RM_STDCALL RV20toYUV420HiveMessage(const void* m, void* i) { return HiveMessage(m, i); }
DRIVER_EXPORT int32_t RM_STDCALL RV20toYUV420Init(const VideoInitRecord* r, void** i) { return Init(r, i); }
DRIVER_EXPORT int32_t RM_STDCALL RV20toYUV420Transform(const uint8_t* p, uint8_t* o, const TransformInput* in,
                                                      TransformOutput* out, void* i) {
    return Transform(p, o, in, out, i);
}
DRIVER_EXPORT int32_t RM_STDCALL RV40toYUV420CustomMessage(const void* m, void* i) { return CustomMessage(m, i); }
DRIVER_EXPORT int32_t RM_STDCALL RV40toYUV420Free(void* i) { return Free(i); }
DRIVER_EXPORT int32_t RM_STDCALL RV40toYUV420HiveMessage(const void* m, void* i) { return HiveMessage(m, i); }
DRIVER_EXPORT int32_t RM_STDCALL RV40toYUV420Init(const VideoInitRecord* r, void** i) { return Init(r, i); }
DRIVER_EXPORT int32_t RM_STDCALL RV40toYUV420Transform(const uint8_t* p, uint8_t* o, const TransformInput* in,
                                                      TransformOutput* out, void* i) {
    return Transform(p, o, in, out, i);
}
