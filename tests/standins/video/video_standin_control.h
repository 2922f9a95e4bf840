// SPDX-License-Identifier: LGPL-2.1-or-later
// What a test and the stand-in video codec library share: the settings the test chooses, the
// log of every call the stand-in receives, and the picture its Transform writes. The log lives
// in the test's memory so that it stays readable after the library is unloaded.
#pragma once

#include <cstddef>
#include <cstdint>

namespace videostandin {

enum Operation : uint32_t { kCustomMessage = 1, kFree = 2, kHiveMessage = 3, kInit = 4, kTransform = 5 };

// Which export family a call came through.
enum NameFamily : uint32_t { kRV20Names = 20, kRV40Names = 40 };

constexpr size_t kRecordCapacity = 96;
constexpr size_t kLogCapacity = 64;

struct Call {
    uint32_t operation;
    uint32_t family;
    uintptr_t args[5];   // the arguments in order; pointers as addresses
    uintptr_t instance;  // the instance argument; for Init the handle stored (0 when none)
    int32_t status;      // the result the stand-in gave
    uint32_t recordBytes;
    // Init: the 24-byte init record. CustomMessage: the message record, then for message 36
    // the 2n size values. HiveMessage: the 8-byte message. Transform: the 24-byte input
    // record, then the first payload bytes.
    uint8_t record[kRecordCapacity];
};

struct Log {
    uint32_t count;
    uint32_t dropped;  // calls that found the log full
    Call calls[kLogCapacity];
};

using CallObserver = void (*)(const Call& call, void* context);

struct Settings {
    int32_t initStatus;
    int32_t storeInstance;  // nonzero: Init stores a new instance handle
    int32_t customMessageStatus;
    int32_t hiveMessageStatus;
    int32_t transformStatus;
    uint32_t pictureFlags;  // word 0 of the transform output
    int32_t echoTime;       // nonzero: the output time is the input time
    uint32_t outputTimeMs;  // otherwise this
    uint32_t decodedWidth;
    uint32_t decodedHeight;
    int32_t writePicture;   // nonzero: a produced picture is written at the decoded size
    uint32_t patternSeed;
    Log* log;               // owned by the test, may be null
    CallObserver observer;  // called after each call is logged, may be null
    void* observerContext;
};

inline Settings DefaultSettings() {
    Settings settings{};
    settings.storeInstance = 1;
    settings.pictureFlags = 1;
    settings.echoTime = 1;
    settings.writePicture = 1;
    return settings;
}

// The picture a Transform writes: planar 4:2:0 at w x h, U at w*h, V at w*h + w*h/4, chroma
// (w/2) x (h/2) with stride w/2. Plane 0 is Y, 1 is U, 2 is V.
inline uint8_t PatternSample(uint32_t plane, uint32_t x, uint32_t y, uint32_t seed) {
    static const uint32_t kX[] = {3, 5, 13};
    static const uint32_t kY[] = {7, 11, 2};
    return uint8_t(x * kX[plane] + y * kY[plane] + plane * 64 + (x * y) / 5 + seed);
}

inline void WritePattern(uint8_t* buffer, uint32_t w, uint32_t h, uint32_t seed) {
    const size_t lumaBytes = size_t(w) * h;
    const size_t offsets[] = {0, lumaBytes, lumaBytes + lumaBytes / 4};
    for (uint32_t plane = 0; plane < 3; ++plane) {
        const uint32_t pw = plane == 0 ? w : w / 2;
        const uint32_t ph = plane == 0 ? h : h / 2;
        uint8_t* out = buffer + offsets[plane];
        for (uint32_t y = 0; y < ph; ++y)
            for (uint32_t x = 0; x < pw; ++x) out[size_t(y) * pw + x] = PatternSample(plane, x, y, seed);
    }
}

}  // namespace videostandin
