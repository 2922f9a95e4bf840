// SPDX-License-Identifier: LGPL-2.1-or-later
// How a header stream's assembly buffer grows. Its full size is twice the super-block, which a
// header may declare in the hundreds of MiB, so the buffer starts small and grows with the rows
// that arrive: at least doubling each time, so that a stream reaches its full size after a few
// packets and then allocates nothing more.
#pragma once

#include <cstdint>

constexpr int64_t kAssemblyStartBytes = 256 * 1024;

// The capacity Open allocates for a buffer whose full size is `fullSize`.
constexpr int64_t AssemblyStartCapacity(int64_t fullSize) {
    return fullSize < kAssemblyStartBytes ? fullSize : kAssemblyStartBytes;
}

// The capacity for holding `needed` bytes: `current` when they fit, else twice `current` or
// `needed`, whichever is more, but never beyond `fullSize` (needed never exceeds it).
constexpr int64_t AssemblyCapacityFor(int64_t needed, int64_t current, int64_t fullSize) {
    if (needed <= current) return current;
    const int64_t doubled = 2 * current;
    const int64_t grown = doubled > needed ? doubled : needed;
    return grown < fullSize ? grown : fullSize;
}
