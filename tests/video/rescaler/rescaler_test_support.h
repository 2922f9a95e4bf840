// SPDX-License-Identifier: LGPL-2.1-or-later
// Shared pieces of the rescaler tests: the paths under test, guarded buffers and plane masks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "video/rescaler/rescale_kernels.h"

// The scalar reference or the shipped rescaler forced to one kernel level.
enum class RescalePath { Reference, FastC, FastSse2, FastSsse3, FastAvx2 };

std::string PathName(RescalePath path);
// Forces the kernel level of a fast path; false when this machine cannot run it.
bool SelectPath(RescalePath path);

// Bytes of an exact size with a guard region of a fill value on both sides: a stray write
// shows in the guards, and data placed flush before the trailing guard reads the guard's
// value if a kernel reads past its end.
class GuardedBuffer {
public:
    GuardedBuffer(size_t bytes, uint8_t fill);
    uint8_t* data() { return storage_.data() + kGuardBytes; }
    bool GuardsHold(uint8_t fill) const;

    static constexpr size_t kGuardBytes = 64;

private:
    std::vector<uint8_t> storage_;
    size_t bytes_;
};

// One byte per byte of the picture layout up to its last plane's end: 1 where a plane lies.
std::vector<uint8_t> PlaneMask(uint32_t width, uint32_t height);

// Deterministic bytes for test pictures.
std::vector<uint8_t> NoiseBytes(size_t count, uint32_t seed);
