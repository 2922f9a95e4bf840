// SPDX-License-Identifier: LGPL-2.1-or-later
// Block durations and the snapping of block times to the end of the block before.
#include <gtest/gtest.h>

#include <limits>

#include "audio/block_timing.h"

namespace {

// Checks the block timing arithmetic with tables of hand-worked values. One suite covers the
// duration of a block from its byte count, another the time StampBlock gives it and the two clocks
// it carries on to the next block. The last test takes the threshold comparison to the ends of the
// 64-bit range.
struct DurationCase {
    int32_t pcmBytes;
    int32_t pcmCapacity;
    int32_t expected;
};

class BlockDurationTest : public ::testing::TestWithParam<DurationCase> {};

TEST_P(BlockDurationTest, DropsTheRemainder) {
    EXPECT_EQ(BlockDuration(GetParam().pcmBytes, GetParam().pcmCapacity), GetParam().expected);
}

// Durations are pcmBytes * 10,000,000 / pcmCapacity, rounded down: 4096 * 10,000,000 / 176400 =
// 232199.5 gives 232199. The last case needs a product wider than 32 bits.
INSTANTIATE_TEST_SUITE_P(Cases, BlockDurationTest,
                         ::testing::Values(DurationCase{4096, 176400, 232199}, DurationCase{176400, 176400, 10000000},
                                           DurationCase{1, 16000, 625}, DurationCase{1, 176400, 56},
                                           DurationCase{0, 16000, 0},
                                           DurationCase{std::numeric_limits<int32_t>::max(),
                                                        std::numeric_limits<int32_t>::max(), 10000000}));

struct StampCase {
    // Shown with a failure; gtest allows no spaces or commas in test names, so the suite is named
    // by index.
    const char* name;
    int64_t running;
    int64_t expected;
    int32_t duration;
    int64_t time;          // the block's time
    int64_t nextRunning;
    int64_t nextExpected;
};

class StampBlockTest : public ::testing::TestWithParam<StampCase> {};

TEST_P(StampBlockTest, SnapsWithinTheThresholdAndKeepsTheRunningTime) {
    const StampCase& c = GetParam();
    // StampBlock changes both clocks in place, so it gets local copies and the case stays const.
    int64_t running = c.running;
    int64_t expected = c.expected;
    EXPECT_EQ(StampBlock(running, expected, c.duration), c.time) << c.name;
    EXPECT_EQ(running, c.nextRunning) << c.name;
    EXPECT_EQ(expected, c.nextExpected) << c.name;
}

constexpr int64_t E = 50000000;
constexpr int32_t D = 232199;
constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
constexpr int64_t kMin = std::numeric_limits<int64_t>::min();

// A snap alters the block's time but not the running clock: at 51,000,000 with 50,000,000
// expected, the block gets 50,000,000, running goes to 51,232,199 and expected to 50,232,199. Past
// the threshold, expected follows running instead. In the last case kMax + D wraps round to kMin +
// D - 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, StampBlockTest,
    ::testing::Values(
        StampCase{"first block takes the running time", 10000000, -1, D, 10000000, 10000000 + D, 10000000 + D},
        StampCase{"on time", E, E, D, E, E + D, E + D},
        StampCase{"1,000,000 late snaps", E + 1000000, E, D, E, E + 1000000 + D, E + D},
        StampCase{"1,000,001 late keeps its time", E + 1000001, E, D, E + 1000001, E + 1000001 + D, E + 1000001 + D},
        StampCase{"1,000,000 early snaps", E - 1000000, E, D, E, E - 1000000 + D, E + D},
        StampCase{"1,000,001 early keeps its time", E - 1000001, E, D, E - 1000001, E - 1000001 + D, E - 1000001 + D},
        StampCase{"running -1 takes the expected time", -1, E, D, E, -1 + D, E + D},
        StampCase{"running -1 without expected time", -1, -1, D, -1, -1 + D, -1 + D},
        StampCase{"extremes neither snap nor overflow", kMax, kMin, D, kMax, kMin + D - 1, kMin + D - 1}),
    [](const ::testing::TestParamInfo<StampCase>& info) { return "Case" + std::to_string(info.index); });

TEST(WithinSnapThresholdTest, HoldsForAnyTwoTimes) {
    EXPECT_TRUE(WithinSnapThreshold(0, 1000000));
    EXPECT_FALSE(WithinSnapThreshold(0, 1000001));
    // The distance between these two does not fit in int64_t; a wrapped difference would be -1 or
    // 1 and look close. Both orders are tried.
    EXPECT_FALSE(WithinSnapThreshold(kMin, kMax));
    EXPECT_FALSE(WithinSnapThreshold(kMax, kMin));
    EXPECT_TRUE(WithinSnapThreshold(kMin, kMin + 1000000));
}

}  // namespace
