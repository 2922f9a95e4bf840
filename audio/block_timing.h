// SPDX-License-Identifier: LGPL-2.1-or-later
// The time arithmetic of PCM blocks: durations from the PCM capacity (one second of audio) and
// the snapping of a block's start to the end of the block before it.
#pragma once

#include <cstdint>

constexpr int64_t kUnitsPerSecond = 10000000;  // 100-ns units
constexpr int64_t kSnapThreshold = 1000000;    // 0.1 s, inclusive
constexpr int64_t kNoExpectedTime = -1;

// n x 10,000,000 / pcmCapacity in 64 bits, remainder dropped, held as 32 bits. pcmCapacity must
// be above 0 (Open refuses streams where it is not) and n at most pcmCapacity.
int32_t BlockDuration(int32_t pcmBytes, int32_t pcmCapacity);

// True when |a - b| <= kSnapThreshold, for any two 64-bit times.
bool WithinSnapThreshold(int64_t a, int64_t b);

// Stamps one block of duration d: returns its start time (the running time, or the expected
// time when the running time is -1 or lies within the threshold of it), advances the running
// time by d from where it was and sets the expected time to the end of the stamped block.
// Sums wrap rather than overflow.
int64_t StampBlock(int64_t& runningTime, int64_t& expectedTime, int32_t duration);
