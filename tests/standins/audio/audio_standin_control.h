// SPDX-License-Identifier: LGPL-2.1-or-later
// What a test and the stand-in audio codec library share: the settings the test chooses and
// the log of every call the stand-in receives. The log lives in the test's memory so that it
// stays readable after the library is unloaded.
#pragma once

#include <cstddef>
#include <cstdint>

namespace audiostandin {

enum Operation : uint32_t {
    kCloseCodec = 1,
    kDecode = 2,
    kFreeDecoder = 3,
    kGetFlavorProperty = 4,
    kInitDecoder = 5,
    kOpenCodec = 6,
    kOpenCodec2 = 7,
    kSetFlavor = 8,
    kSetDLLAccessPath = 9,
};

constexpr size_t kRecordCapacity = 512;
constexpr size_t kLogCapacity = 96;

struct Call {
    uint32_t operation;
    uintptr_t args[6];   // the arguments in order; pointers as addresses
    uintptr_t instance;  // the instance argument; for the open operations the handle stored (0 when none)
    int32_t status;      // the result the stand-in gave
    int32_t pcmLength;   // RADecode: the output length on entry
    uint32_t decodeIndex;  // RADecode: 0 for the first call since the settings came
    uint32_t recordBytes;  // bytes kept in record (the full length may be larger)
    int32_t folderFileOpened;  // OpenCodec2 with fileInFolder set: 1 when that file opened
    // InitDecoder: the 26-byte init record, then the codec data it points to. SetDLLAccessPath
    // and OpenCodec2: the text with its terminator. Decode: the frame.
    uint8_t record[kRecordCapacity];
};

struct Log {
    uint32_t count;
    uint32_t dropped;  // calls that found the log full
    Call calls[kLogCapacity];
};

struct Settings {
    int32_t openCodec2Status;
    int32_t openCodecStatus;
    int32_t storeInstance;  // nonzero: each open operation stores a new instance handle
    int32_t initStatus;
    int32_t setFlavorStatus;
    // RADecode: calls whose bit (by decode index, below 64) is set fail with -1; calls whose
    // bit is set in emptyCalls succeed with an output length of 0.
    uint64_t rejectCalls;
    uint64_t emptyCalls;
    // RADecode output: pcmBytes bytes (0: as many as the frame has), never more than the
    // capacity given; reportedBytes, when nonzero, is the length reported instead.
    int32_t pcmBytes;
    int32_t reportedBytes;
    Log* log;  // owned by the test, may be null
    // OpenCodec2: when set, opens the file of this name in the folder it is handed, as a codec
    // that loads files of its own does, and tells in the call's folderFileOpened.
    const char* fileInFolder;
};

inline Settings DefaultSettings() {
    Settings settings{};
    settings.storeInstance = 1;
    return settings;
}

// The PCM RADecode writes: byte i is the frame's byte i % frameLength plus 1, so a test can
// tell which frame came out and that it went through the codec.
inline uint8_t PcmByte(const uint8_t* frame, int32_t frameLength, int32_t i) {
    return uint8_t(frame[i % frameLength] + 1);
}

}  // namespace audiostandin
