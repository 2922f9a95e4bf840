// SPDX-License-Identifier: LGPL-2.1-or-later
// How the AAC family's packet buffer grows: only for a packet larger than the current
// capacity, then to twice the packet or 10240 bytes, whichever is more, so that a stream of
// similar packets settles on one buffer. The capacity never shrinks here.
#pragma once

#include <cstdint>

constexpr int32_t kAacMinimumCapacity = 10240;

// The capacity needed for a packet of `size` bytes: currentCapacity when the packet fits
// (signed comparison), else max(2 * size, 10240) in 64 bits, which may exceed 32 bits.
constexpr int64_t AacBufferCapacityFor(int32_t size, int32_t currentCapacity) {
    if (size <= currentCapacity) return currentCapacity;
    const int64_t doubled = 2 * int64_t(size);
    return doubled > kAacMinimumCapacity ? doubled : kAacMinimumCapacity;
}
