// Decoding allocates nothing: every buffer, the rescaler's storage included, comes from Open.
// Replaces the global allocation functions, so it is a program of its own.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "tests/video/video_standin_fixture.h"

namespace {
bool countAllocations = false;
unsigned allocationCount = 0;
}  // namespace

#if defined(__GNUC__) && !defined(__clang__)
// GCC pairs the inlined replacement new with free and warns; both sides are malloc's.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
    if (countAllocations) ++allocationCount;
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

// The plug-in allocates with the nothrow forms; they must come here too (the sanitizers'
// runtime has nothrow forms of its own that would not).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (countAllocations) ++allocationCount;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (countAllocations) ++allocationCount;
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace {

class CountedAllocations {
public:
    CountedAllocations() {
        allocationCount = 0;
        countAllocations = true;
    }
    ~CountedAllocations() { countAllocations = false; }
};

TEST(AllocationCounterTest, CountsTheProgramsAllocations) {
    unsigned counted = 0;
    {
        const CountedAllocations window;
        // A direct call: the compiler may drop a new-expression's allocation, never this one.
        void* block = ::operator new(16);
        counted = allocationCount;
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
            const CountedAllocations counted;
            Feed(handle.get(), packet, 400000);
            if (GetDecodedOutput(handle.get()) != nullptr) ++pictures;
            FlushDecoder(handle.get());
            ASSERT_EQ(allocationCount, 0u) << size.first << " x " << size.second;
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
