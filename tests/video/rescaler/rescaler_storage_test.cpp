// The rescaler's working storage: reserved once, then reused, so that decoding allocates
// nothing per picture. Counts every operator new of this test process.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "video/rescaler/picture_rescaler.h"
#include "video/rescaler/rescale_plan.h"

namespace {
std::atomic<long> allocationCount{0};
}  // namespace

void* operator new(std::size_t bytes) {
    ++allocationCount;
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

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
        const long before = allocationCount.load();
        EXPECT_TRUE(rescaler.RescalePicture(source_.data(), s.sW, s.sH, destination_.data(), s.dW, s.dH));
        return allocationCount.load() - before;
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
