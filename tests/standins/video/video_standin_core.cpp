// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tests/standins/video/video_standin_core.h"

#include <algorithm>
#include <cstring>

namespace videostandin {
namespace {

// Acts out five codec operations without decoding: each one fills a Call with its argument
// addresses and, except for Free, some of the bytes behind them, then passes it to Finish, which
// logs it, tells the observer and returns the status. Both name families share these settings and
// the handle counter, so Configure must come before the calls it is to affect.
Settings settings = DefaultSettings();
// Instance handles are addresses in here; nothing is ever stored behind them.
uint8_t instanceTokens[16];
// Configure does not reset this. Handles repeat after 16: the 17th stored one equals the first.
uint32_t nextInstance = 0;

// Copies the bytes because a record is untyped and need not be aligned for a uint32_t.
uint32_t ReadWord(const void* record, size_t offset) {
    uint32_t value;
    std::memcpy(&value, static_cast<const uint8_t*>(record) + offset, sizeof(value));
    return value;
}

void WriteWord(void* record, size_t offset, uint32_t value) {
    std::memcpy(static_cast<uint8_t*>(record) + offset, &value, sizeof(value));
}

Call Begin(Operation operation, NameFamily family, void* instance) {
    Call call{};
    call.operation = operation;
    call.family = family;
    call.instance = reinterpret_cast<uintptr_t>(instance);
    return call;
}

// Appends after what is already recorded and cuts off what does not fit. recordBytes therefore
// never exceeds the capacity, and the subtraction cannot wrap.
void AddRecord(Call& call, const void* bytes, size_t count) {
    count = std::min(count, kRecordCapacity - call.recordBytes);
    std::memcpy(call.record + call.recordBytes, bytes, count);
    call.recordBytes += uint32_t(count);
}

int32_t Finish(Call& call, int32_t status) {
    call.status = status;
    if (settings.log != nullptr) {
        // A full log keeps its earliest calls and only counts later ones; the observer below still
        // gets every call.
        if (settings.log->count < kLogCapacity) {
            settings.log->calls[settings.log->count++] = call;
        } else {
            ++settings.log->dropped;
        }
    }
    if (settings.observer != nullptr) settings.observer(call, settings.observerContext);
    return status;
}

}  // namespace

// Copies the struct but not what it points to: the log and observer context must outlive their use
// here.
void Configure(const Settings* newSettings) { settings = newSettings != nullptr ? *newSettings : DefaultSettings(); }

int32_t CustomMessage(NameFamily family, const void* message, void* instance) {
    Call call = Begin(kCustomMessage, family, instance);
    call.args[0] = reinterpret_cast<uintptr_t>(message);
    call.args[1] = reinterpret_cast<uintptr_t>(instance);
    AddRecord(call, message, 8 + sizeof(void*));
    if (ReadWord(message, 0) == 36) {
        // At most 8 pairs are read through the pointer at offset 8; a count of 3 appends 3 * 2 * 4
        // = 24 bytes.
        const uint32_t pairs = std::min<uint32_t>(ReadWord(message, 4), 8);
        const uint32_t* sizes;
        std::memcpy(&sizes, static_cast<const uint8_t*>(message) + 8, sizeof(sizes));
        AddRecord(call, sizes, size_t(pairs) * 2 * sizeof(uint32_t));
    }
    return Finish(call, settings.customMessageStatus);
}

int32_t Free(NameFamily family, void* instance) {
    Call call = Begin(kFree, family, instance);
    call.args[0] = reinterpret_cast<uintptr_t>(instance);
    return Finish(call, 0);
}

int32_t HiveMessage(NameFamily family, const void* message, void* instance) {
    Call call = Begin(kHiveMessage, family, instance);
    call.args[0] = reinterpret_cast<uintptr_t>(message);
    call.args[1] = reinterpret_cast<uintptr_t>(instance);
    AddRecord(call, message, 8);
    return Finish(call, settings.hiveMessageStatus);
}

int32_t Init(NameFamily family, const void* record, void** instance) {
    Call call = Begin(kInit, family, nullptr);
    call.args[0] = reinterpret_cast<uintptr_t>(record);
    call.args[1] = reinterpret_cast<uintptr_t>(instance);
    AddRecord(call, record, 24);
    // Independent of initStatus, so a failing Init can still store a handle. When off, *instance
    // is left untouched and the logged instance stays 0.
    if (settings.storeInstance != 0) {
        *instance = &instanceTokens[nextInstance++ % sizeof(instanceTokens)];
        call.instance = reinterpret_cast<uintptr_t>(*instance);
    }
    return Finish(call, settings.initStatus);
}

int32_t Transform(NameFamily family, const uint8_t* payload, uint8_t* picture, const void* input, void* output,
                  void* instance) {
    Call call = Begin(kTransform, family, instance);
    call.args[0] = reinterpret_cast<uintptr_t>(payload);
    call.args[1] = reinterpret_cast<uintptr_t>(picture);
    call.args[2] = reinterpret_cast<uintptr_t>(input);
    call.args[3] = reinterpret_cast<uintptr_t>(output);
    call.args[4] = reinterpret_cast<uintptr_t>(instance);
    AddRecord(call, input, 24);
    // The input's first word is the payload length; the payload bytes follow the 24 input bytes in
    // the record.
    AddRecord(call, payload, ReadWord(input, 0));

    // A negative status or a clear lowest flag bit leaves the picture unwritten, yet the output
    // words below are still set.
    const bool produced = settings.transformStatus >= 0 && (settings.pictureFlags & 1) != 0;
    if (produced && settings.writePicture != 0)
        WritePattern(picture, settings.decodedWidth, settings.decodedHeight, settings.patternSeed);
    // The output word at offset 4 is not written and keeps the caller's value.
    WriteWord(output, 0, settings.pictureFlags);
    WriteWord(output, 8, settings.echoTime != 0 ? ReadWord(input, 20) : settings.outputTimeMs);
    WriteWord(output, 12, settings.decodedWidth);
    WriteWord(output, 16, settings.decodedHeight);
    return Finish(call, settings.transformStatus);
}

}  // namespace videostandin
