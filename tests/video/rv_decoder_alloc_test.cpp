// SPDX-License-Identifier: LGPL-2.1-or-later
// Decoding allocates nothing once the first packet has made the picture storage (the buffers
// and the rescaler's room); CreateDecoder makes none of it. The program replaces the global allocation functions (tests/support/allocation_hook.h).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/allocation_hook.h"
#include "tests/video/video_standin_fixture.h"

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
    // The first packet makes the storage for every announced size at once.
    settings.decodedWidth = uint32_t(c.width);
    settings.decodedHeight = uint32_t(c.height);
    Configure();
    Feed(handle.get(), packet, 0);
    ASSERT_NE(GetDecodedOutput(handle.get()), nullptr);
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

// A stream declared at 1920 x 1080 whose header also announces 320 x 240: CreateDecoder
// allocates nothing of picture size; the first packet makes both buffers and the rescaler's room.
// A refused allocation there refuses the packet (0, no picture, the codec not called) and leaves
// nothing half made: the next packet makes all of it, so a picture at the announced size then
// allocates nothing.
TEST_F(VideoStandinTest, PictureStorageComesWithTheFirstPacket) {
    UseStandin();
    HeaderFields fields;
    fields.codedFourcc = fourcc::RV30;
    fields.codedWidth = 1920;
    fields.codedHeight = 1080;
    fields.version = 0x30000000;
    fields.subFormat = 1u << 16;
    fields.extraSizes[0] = 80;  // 320 x 240
    fields.extraSizes[1] = 60;
    const std::vector<uint8_t> header = BuildHeader(fields);
    const StreamFormat format = VideoFormat(fourcc::RV30, 1920, 1080);
    const auto decodeAt = [&](RMVBDecoder* handle, uint32_t w, uint32_t h, const std::vector<uint8_t>& packet) {
        settings.decodedWidth = w;
        settings.decodedHeight = h;
        Configure();
        return Feed(handle, packet);
    };
    const size_t pictureBytes = 1920 * 1080 * 3 / 2;
    testalloc::Window creation;
    Handle handle = Create(format, header);
    creation.Close();
    ASSERT_TRUE(handle);
    for (size_t i = 0; i < creation.Recorded(); ++i) EXPECT_LT(creation.At(i).size, pictureBytes) << i;

    const std::vector<uint8_t> packet = MakePacket(0, 64);
    uint32_t firstPacketAllocations = 0;
    {
        Handle probe = Create(format, header);
        const testalloc::Window window;
        ASSERT_EQ(decodeAt(probe.get(), 1920, 1080, packet), 64);
        firstPacketAllocations = window.Count();
    }
    ASSERT_GE(firstPacketAllocations, 3u);  // two buffers and the rescaler's room at least
    for (uint32_t refused = 1; refused <= firstPacketAllocations; ++refused) {
        Handle stream = Create(format, header);
        ClearLog();
        {
            const testalloc::Window window(refused);
            EXPECT_EQ(decodeAt(stream.get(), 1920, 1080, packet), 0) << "allocation " << refused;
        }
        EXPECT_EQ(Output(stream.get()), nullptr) << "allocation " << refused;
        EXPECT_TRUE(Calls(videostandin::kTransform).empty()) << "allocation " << refused;
        {
            const testalloc::Window retry;
            ASSERT_EQ(decodeAt(stream.get(), 1920, 1080, packet), 64);
            EXPECT_EQ(retry.Count(), firstPacketAllocations) << "made anew after refused allocation " << refused;
        }
        const VideoPicture* picture = Output(stream.get());
        ASSERT_NE(picture, nullptr) << "allocation " << refused;
        EXPECT_EQ(picture->planeU, picture->planeY + 1920 * 1080);
        const testalloc::Window window;
        ASSERT_EQ(decodeAt(stream.get(), 320, 240, packet), 64);
        EXPECT_NE(Output(stream.get()), nullptr) << "allocation " << refused;
        EXPECT_EQ(window.Count(), 0u) << "a picture at the announced size after refused allocation " << refused;
    }
}

// The black picture goes into the buffers once, when they are made: a later packet whose codec
// reports a picture without writing one leaves the previous picture there.
TEST_F(VideoStandinTest, TheBuffersAreFilledOnceNotPerPacket) {
    UseStandin();
    settings.decodedWidth = 64;
    settings.decodedHeight = 48;
    Configure();
    Handle handle = CreateStream(64, 48);
    ASSERT_TRUE(handle);
    ASSERT_EQ(Feed(handle.get(), MakePacket(0, 12)), 12);
    const VideoPicture* first = Output(handle.get());
    ASSERT_NE(first, nullptr);
    const std::vector<uint8_t> written(first->planeY, first->planeY + 64 * 48 * 3 / 2);
    ASSERT_NE(written, std::vector<uint8_t>(written.size(), 0));
    settings.writePicture = 0;
    Configure();
    ASSERT_EQ(Feed(handle.get(), MakePacket(0, 12)), 12);
    const VideoPicture* second = Output(handle.get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(second->planeY, second->planeY + written.size()), written);
}

}  // namespace
