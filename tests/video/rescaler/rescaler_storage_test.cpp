// SPDX-License-Identifier: LGPL-2.1-or-later
// The rescaler's working storage: reserved once, then reused, so that decoding allocates
// nothing per picture. Counts every operator new of this test process
// (tests/support/allocation_hook.h).
#include <gtest/gtest.h>

#include <vector>

#include "tests/support/allocation_hook.h"
#include "video/rescaler/picture_rescaler.h"
#include "video/rescaler/rescale_plan.h"

namespace {

struct Sizes {
    uint32_t sW, sH, dW, dH;
};

const Sizes kStream[] = {{176, 144, 352, 288}, {1280, 720, 1920, 1080}, {1920, 1080, 1280, 720},
                         {175, 99, 320, 240},  {640, 480, 320, 240},    {321, 241, 320, 240},
                         {1920, 1080, 1919, 1079}, {100, 1080, 1920, 50}};

class RescalerStorage : public ::testing::Test {
protected:
    RescalerStorage() : source_(1920 * 1080 * 2, 77), destination_(1920 * 1080 * 2) {}

    long AllocationsFor(PictureRescaler& rescaler, const Sizes& s) {
        const testalloc::Window window;
        EXPECT_TRUE(rescaler.RescalePicture(source_.data(), s.sW, s.sH, destination_.data(), s.dW, s.dH));
        return long(window.Count());
    }

    std::vector<uint8_t> source_;
    std::vector<uint8_t> destination_;
};

TEST_F(RescalerStorage, ReservedRescalerAllocatesNothing) {
    PictureRescaler rescaler;
    for (const Sizes& s : kStream) ASSERT_TRUE(rescaler.Reserve(s.sW, s.sH, s.dW, s.dH));
    for (const Sizes& s : kStream) {
        EXPECT_EQ(AllocationsFor(rescaler, s), 0) << s.sW << "x" << s.sH << " -> " << s.dW << "x" << s.dH;
    }
}

// Without Reserve the first pictures grow the storage; once every size has been seen, it is kept.
TEST_F(RescalerStorage, StorageGrownOnceIsKept) {
    PictureRescaler rescaler;
    EXPECT_GT(AllocationsFor(rescaler, kStream[1]), 0);
    for (const Sizes& s : kStream) AllocationsFor(rescaler, s);
    for (const Sizes& s : kStream) {
        EXPECT_EQ(AllocationsFor(rescaler, s), 0) << s.sW << "x" << s.sH << " -> " << s.dW << "x" << s.dH;
    }
}

TEST_F(RescalerStorage, ReserveRefusesSizesBeyondTheLayout) {
    PictureRescaler rescaler;
    EXPECT_FALSE(rescaler.Reserve(65536, 16, 2, 2));
    EXPECT_FALSE(rescaler.Reserve(2, 2, 65536, 16));
    EXPECT_FALSE(rescaler.Reserve(60000, 60000, 2, 2));
    EXPECT_TRUE(rescaler.Reserve(0, 0, 0, 0));
}

}  // namespace
