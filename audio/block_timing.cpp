// SPDX-License-Identifier: LGPL-2.1-or-later
#include "audio/block_timing.h"

namespace {

// Two's-complement addition without signed overflow.
int64_t WrappingAdd(int64_t a, int64_t b) { return int64_t(uint64_t(a) + uint64_t(b)); }

}  // namespace

int32_t BlockDuration(int32_t pcmBytes, int32_t pcmCapacity) {
    if (pcmCapacity <= 0) return 0;
    // With a capacity of 176,400 bytes, a block of 4,096 bytes lasts 232,199 units.
    return int32_t(int64_t(pcmBytes) * kUnitsPerSecond / int64_t(pcmCapacity));
}

bool WithinSnapThreshold(int64_t a, int64_t b) {
    // Subtracting the smaller from the larger as unsigned values gives the true distance even
    // between the two extremes of the 64-bit range.
    const uint64_t difference = a >= b ? uint64_t(a) - uint64_t(b) : uint64_t(b) - uint64_t(a);
    return difference <= uint64_t(kSnapThreshold);
}

int64_t StampBlock(int64_t& runningTime, int64_t& expectedTime, int32_t duration) {
    const int64_t start = runningTime;
    // Advances from the unsnapped start, so snapping never shifts the running time itself.
    runningTime = WrappingAdd(start, duration);
    int64_t t = start;
    if (t == kNoExpectedTime && expectedTime != kNoExpectedTime) t = expectedTime;
    // With 2,000,000 expected, a start of 2,900,000 is 900,000 away and becomes 2,000,000.
    if (expectedTime != kNoExpectedTime && WithinSnapThreshold(t, expectedTime)) t = expectedTime;
    expectedTime = WrappingAdd(t, duration);
    return t;
}
