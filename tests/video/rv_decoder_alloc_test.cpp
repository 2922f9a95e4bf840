// Decoding allocates nothing: every buffer, the rescaler's storage included, comes from Open.
// The program replaces the global allocation functions (tests/support/allocation_hook.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/allocation_hook.h"
#include "tests/video/video_standin_fixture.h"

using namespace rmvb;

namespace {

TEST(AllocationCounterTest, CountsTheProgramsAllocations) {
    unsigned counted = 0;
    {
        const testalloc::Window window;
        // A direct call: the compiler may drop a new-expression's allocation, never this one.
        void* block = ::operator new(16);
        counted = window.Count();
        ::operator delete(block);
    }
    EXPECT_EQ(counted, 1u);
}

struct SteadyStateCase {
    const char* name;
    int32_t width;
    int32_t height;
    // The decoded sizes the packets report in turn; all announced by the header.
    std::vector<std::pair<uint32_t, uint32_t>> decodedSizes;
};

class VideoSteadyStateTest : public VideoStandinTest, public ::testing::WithParamInterface<SteadyStateCase> {};

TEST_P(VideoSteadyStateTest, DecodeOutputAndFlushAllocateNothing) {
    const SteadyStateCase& c = GetParam();
    UseStandin();
    // An RV30 header whose coded size is the declared one and whose list holds 640 x 480 and 176 x 144.
    HeaderFields fields;
    fields.codedFourcc = fourcc::RV30;
    fields.codedWidth = uint16_t(c.width);
    fields.codedHeight = uint16_t(c.height);
    fields.version = 0x30000000;
    fields.subFormat = 2u << 16;
    const uint8_t extra[] = {160, 120, 44, 36};
    for (int i = 0; i < 4; ++i) fields.extraSizes[i] = extra[i];
    Handle handle = Create(VideoFormat(fourcc::RV30, c.width, c.height), BuildHeader(fields));
    ASSERT_TRUE(handle);
    const std::vector<uint8_t> packet = MakePacket(1, 64);
    unsigned pictures = 0;
    for (int round = 0; round < 2; ++round) {
        for (const auto& size : c.decodedSizes) {
            settings.decodedWidth = size.first;
            settings.decodedHeight = size.second;
            Configure();
            const testalloc::Window window;
            Feed(handle.get(), packet, 400000);
            if (GetDecodedOutput(handle.get()) != nullptr) ++pictures;
            FlushDecoder(handle.get());
            ASSERT_EQ(window.Count(), 0u) << size.first << " x " << size.second;
        }
    }
    EXPECT_EQ(pictures, 2 * c.decodedSizes.size());
}

INSTANTIATE_TEST_SUITE_P(
    Streams, VideoSteadyStateTest,
    ::testing::Values(SteadyStateCase{"SameSize", 320, 240, {{320, 240}}},
                      SteadyStateCase{"SwitchingSizes", 320, 240, {{640, 480}, {176, 144}, {320, 240}, {640, 480}}},
                      SteadyStateCase{"OddDeclaredSize", 175, 99, {{176, 144}, {640, 480}, {175, 99}}}),
    [](const ::testing::TestParamInfo<SteadyStateCase>& info) { return std::string(info.param.name); });

}  // namespace
