// SPDX-License-Identifier: LGPL-2.1-or-later
// The order a picture is made in within its own frame, as a function of the four sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "video/rescaler/in_place_order.h"

namespace {

enum class Made { Forward, Backward, ThroughSpare };

struct OrderCase {
    uint32_t sW, sH, dW, dH;
    Made made;
};

TEST(InPlaceOrder, DirectionFollowsTheSizes) {
    const OrderCase cases[] = {
        // shrinks and equal heights of narrower rows: each row is written below what is still read
        {352, 288, 176, 144, Made::Forward}, {640, 480, 320, 240, Made::Forward},
        {1920, 1080, 1280, 720, Made::Forward},
        {321, 240, 320, 240, Made::Forward}, {2, 2, 1, 1, Made::Forward}, {1, 1, 1, 1, Made::Forward},
        // nothing to write, or nothing to read
        {16, 16, 0, 0, Made::Forward}, {0, 0, 16, 16, Made::Forward},
        // growth: the bottom rows first, where they land beyond what is still read
        {176, 144, 352, 288, Made::Backward}, {1280, 720, 1920, 1080, Made::Backward}, {4, 4, 8, 8, Made::Backward},
        {175, 99, 320, 240, Made::Backward}, {320, 240, 320, 241, Made::Backward}, {30, 100, 100, 30, Made::Backward},
        // a picture that grows one way and shrinks the other far enough overruns itself both ways
        {100, 30, 30, 100, Made::ThroughSpare},
        // beyond the layout's limits
        {65536, 1, 2, 2, Made::ThroughSpare},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sW << "x" << c.sH << " -> " << c.dW << "x" << c.dH);
        const InPlaceOrder order = FindInPlaceOrder(c.sW, c.sH, c.dW, c.dH);
        EXPECT_EQ(order.possible, c.made != Made::ThroughSpare);
        if (c.made != Made::ThroughSpare) {
            EXPECT_EQ(order.backward, c.made == Made::Backward);
        }
    }
}

// Backward, runs of 128 rows start as low as the plane allows. At 2x growth of the luma of
// 176x144, destination row j (bytes 352j on) reads source rows j/2 and j/2 + 1 (bytes 88j to
// 88j + 352). Within a run [begin, end) made top down, row begin must not overwrite what rows
// below it read, up to 88(end - 1) + 352: 352 begin >= 88 end + 264, so begin >= (end + 3) / 4.
// The runs from the bottom are [160, 288) and [runsFrom, 160): the lowest is 41. A plane of no
// more than one run's rows is made row by row (runsFrom = its height).
TEST(InPlaceOrder, BackwardRunsStartAsLowAsTheyMay) {
    struct RunsCase {
        uint32_t sW, sH, dW, dH;
        uint32_t runsFrom[3];
    };
    const RunsCase cases[] = {
        {176, 144, 352, 288, {41, 0, 0}},
        {4, 4, 8, 8, {8, 4, 4}},
        {30, 100, 100, 30, {30, 15, 15}},
    };
    for (const RunsCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sW << "x" << c.sH << " -> " << c.dW << "x" << c.dH);
        const InPlaceOrder order = FindInPlaceOrder(c.sW, c.sH, c.dW, c.dH);
        ASSERT_TRUE(order.possible && order.backward);
        for (int k = 0; k < 3; ++k) EXPECT_EQ(order.runsFrom[k], c.runsFrom[k]) << "plane " << k;
    }
}

TEST(InPlaceOrder, RunsCoverEveryRowOnce) {
    for (const uint32_t runsFrom : {0u, 1u, 41u, 127u, 160u, 288u}) {
        std::vector<int> made(288, 0);
        uint32_t previousBegin = 288;
        ForEachRun(288, true, runsFrom, [&](uint32_t begin, uint32_t end) {
            EXPECT_EQ(end, previousBegin) << "runs follow each other upwards";
            EXPECT_LE(end - begin, begin >= runsFrom ? kRunRows : 1u);
            // Whole runs from the bottom; only the one that reaches runsFrom may be shorter.
            if (begin >= runsFrom) {
                EXPECT_EQ(end - begin, std::min(kRunRows, end - runsFrom)) << "run ending at " << end;
            }
            for (uint32_t j = begin; j < end; ++j) ++made[j];
            previousBegin = begin;
        });
        for (int count : made) ASSERT_EQ(count, 1) << "runsFrom " << runsFrom;
    }
}

}  // namespace
