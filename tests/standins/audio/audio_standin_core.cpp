// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tests/standins/audio/audio_standin_core.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace audiostandin {
namespace {

// Records each codec call and answers it as the current settings direct, without decoding
// anything. An operation fills a Call through Begin, adds the bytes its pointers lead to while
// they are still valid, and hands it to Finish, which logs it and returns the status. Configure
// replaces the settings that the operations share and restarts the decode index.
Settings settings = DefaultSettings();
uint32_t decodeCount = 0;
// Instance handles are addresses in here; nothing is ever stored behind them.
uint8_t instanceTokens[16];
// Configure leaves this running, so handles differ across settings until the 16 tokens are used
// up; the 17th open gets the first address again.
uint32_t nextInstance = 0;

Call Begin(Operation operation, void* instance) {
    Call call{};
    call.operation = operation;
    call.instance = reinterpret_cast<uintptr_t>(instance);
    return call;
}

// Appends after what is already kept and cuts at the record's capacity: after a 26-byte init
// record, 600 bytes of codec data keep their first 486.
void AddRecord(Call& call, const void* bytes, size_t count) {
    if (bytes == nullptr) return;
    count = std::min(count, kRecordCapacity - call.recordBytes);
    std::memcpy(call.record + call.recordBytes, bytes, count);
    call.recordBytes += uint32_t(count);
}

void AddText(Call& call, const char* text) {
    if (text != nullptr) AddRecord(call, text, std::strlen(text) + 1);
}

// The log gets a copy, so every field must be set before this call. Once the log is full, count
// stays at 96 and only dropped grows.
int32_t Finish(Call& call, int32_t status) {
    call.status = status;
    if (settings.log != nullptr) {
        if (settings.log->count < kLogCapacity) {
            settings.log->calls[settings.log->count++] = call;
        } else {
            ++settings.log->dropped;
        }
    }
    return status;
}

// Does not look at the open status, so an open that reports failure can still store a handle. With
// storeInstance 0 the caller's variable is left untouched.
void StoreNewInstance(Call& call, void** instance) {
    if (settings.storeInstance == 0) return;
    *instance = &instanceTokens[nextInstance++ % sizeof(instanceTokens)];
    call.instance = reinterpret_cast<uintptr_t>(*instance);
}

// A mask of 5 picks calls 0 and 2. The index check comes first because shifting a 64-bit value by
// 64 or more is undefined.
bool Bit(uint64_t mask, uint32_t index) { return index < 64 && ((mask >> index) & 1) != 0; }

}  // namespace

// Copies the struct, but the log and fileInFolder it points to must outlive their use here. Null
// also ends logging, as the default log is null.
void Configure(const Settings* newSettings) {
    settings = newSettings != nullptr ? *newSettings : DefaultSettings();
    decodeCount = 0;
}

int32_t CloseCodec(void* instance) {
    Call call = Begin(kCloseCodec, instance);
    call.args[0] = reinterpret_cast<uintptr_t>(instance);
    return Finish(call, 0);
}

int32_t Decode(void* instance, const uint8_t* frame, int32_t frameLength, uint8_t* pcm, int32_t* pcmLength,
               int32_t flag) {
    Call call = Begin(kDecode, instance);
    call.args[0] = reinterpret_cast<uintptr_t>(instance);
    call.args[1] = reinterpret_cast<uintptr_t>(frame);
    call.args[2] = uint32_t(frameLength);
    call.args[3] = reinterpret_cast<uintptr_t>(pcm);
    call.args[4] = reinterpret_cast<uintptr_t>(pcmLength);
    call.args[5] = uint32_t(flag);
    call.decodeIndex = decodeCount++;
    // The length is in and out: the capacity must be read before a result overwrites it.
    const int32_t capacity = *pcmLength;
    call.pcmLength = capacity;
    if (frameLength > 0) AddRecord(call, frame, size_t(frameLength));

    // Rejection wins when both masks name a call, and leaves the output and its length as they
    // were.
    if (Bit(settings.rejectCalls, call.decodeIndex)) return Finish(call, -1);
    if (Bit(settings.emptyCalls, call.decodeIndex)) {
        *pcmLength = 0;
        return Finish(call, 0);
    }
    // With pcmBytes 0, a 100-byte frame and room for 60, 60 bytes are written.
    int32_t written = settings.pcmBytes > 0 ? settings.pcmBytes : frameLength;
    written = std::max(0, std::min(written, capacity));  // never past the capacity given
    // PcmByte takes the index modulo the frame length, which must not be zero.
    if (frameLength > 0)
        for (int32_t i = 0; i < written; ++i) pcm[i] = PcmByte(frame, frameLength, i);
    *pcmLength = settings.reportedBytes != 0 ? settings.reportedBytes : written;
    return Finish(call, 0);
}

int32_t FreeDecoder(void* instance) {
    Call call = Begin(kFreeDecoder, instance);
    call.args[0] = reinterpret_cast<uintptr_t>(instance);
    return Finish(call, 0);
}

void GetFlavorProperty() {
    Call call = Begin(kGetFlavorProperty, nullptr);
    Finish(call, 0);
}

int32_t InitDecoder(void* instance, const void* record) {
    Call call = Begin(kInitDecoder, instance);
    call.args[0] = reinterpret_cast<uintptr_t>(instance);
    call.args[1] = reinterpret_cast<uintptr_t>(record);
    AddRecord(call, record, 26);
    uint32_t length = 0;
    const uint8_t* data = nullptr;
    // Copied bytewise because offsets 18 and 22 are not multiples of four.
    std::memcpy(&length, static_cast<const uint8_t*>(record) + 18, sizeof(length));
    std::memcpy(&data, static_cast<const uint8_t*>(record) + 22, sizeof(data));
    AddRecord(call, data, length);
    return Finish(call, settings.initStatus);
}

int32_t OpenCodec(void** instance) {
    Call call = Begin(kOpenCodec, nullptr);
    call.args[0] = reinterpret_cast<uintptr_t>(instance);
    StoreNewInstance(call, instance);
    return Finish(call, settings.openCodecStatus);
}

int32_t OpenCodec2(void** instance, const char* codecFolder) {
    Call call = Begin(kOpenCodec2, nullptr);
    call.args[0] = reinterpret_cast<uintptr_t>(instance);
    call.args[1] = reinterpret_cast<uintptr_t>(codecFolder);
    AddText(call, codecFolder);
    if (settings.fileInFolder != nullptr && codecFolder != nullptr) {
        char path[1024];
        // Joined without a separator, so the folder text must bring its own.
        std::snprintf(path, sizeof path, "%s%s", codecFolder, settings.fileInFolder);
        if (std::FILE* file = std::fopen(path, "rb")) {
            call.folderFileOpened = 1;
            std::fclose(file);
        }
    }
    StoreNewInstance(call, instance);
    return Finish(call, settings.openCodec2Status);
}

int32_t SetFlavor(void* instance, uint32_t flavor) {
    Call call = Begin(kSetFlavor, instance);
    call.args[0] = reinterpret_cast<uintptr_t>(instance);
    call.args[1] = flavor;
    return Finish(call, settings.setFlavorStatus);
}

int32_t SetDLLAccessPath(const char* accessPath) {
    Call call = Begin(kSetDLLAccessPath, nullptr);
    call.args[0] = reinterpret_cast<uintptr_t>(accessPath);
    AddText(call, accessPath);
    return Finish(call, 0);
}

}  // namespace audiostandin
