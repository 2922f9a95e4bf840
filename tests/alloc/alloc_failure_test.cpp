// SPDX-License-Identifier: LGPL-2.1-or-later
// Allocation failure, one allocation at a time: while CreateDecoder runs for each kind of
// decoder (tests/alloc/alloc_sweep.h), and while an AAC packet grows its buffer, the n-th
// allocation fails for n = 1, 2, ... until the call gets through. Every failed call must fail
// cleanly (null or 0) with the codec instance freed and the library use given back (load count
// 0), and the decoder must stay usable where it should. The Linux build's run, against the
// in-process stand-in tables of the POSIX platform layer.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "tests/support/platform_simulation.h"
#include "plugin/entry_points.h"
#include "common/fourcc.h"
#include "tests/alloc/alloc_standins.h"
#include "tests/alloc/alloc_sweep.h"
#include "tests/support/allocation_hook.h"

namespace {

using allocsweep::CreateCase;
using allocsweep::DecodesSomething;
using allocsweep::kMaxAllocations;
using allocsweep::Packet;

void ExpectNothingHeld(const char* when, uint32_t n) {
    EXPECT_EQ(allocstandins::LiveVideoInstances(), 0) << when << ", allocation " << n;
    EXPECT_EQ(allocstandins::LiveAudioInstances(), 0) << when << ", allocation " << n;
    EXPECT_EQ(platform::simulation::TotalLoadCount(), 0) << when << ", allocation " << n;
}

// Libraries by their bare names from the application folder, or through the Helix folder.
class CreateDecoderAllocationTest : public ::testing::TestWithParam<CreateCase> {};

TEST_P(CreateDecoderAllocationTest, EachFailedAllocationEndsTheCreationCleanly) {
    const CreateCase& c = GetParam();
    allocstandins::RegisterAll(c.viaHelixFolder ? u"D:\\Codecs\\" : nullptr);
    allocsweep::SweepCreateDecoder(c, ExpectNothingHeld);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, CreateDecoderAllocationTest, ::testing::ValuesIn(allocsweep::Cases()),
                         [](const ::testing::TestParamInfo<CreateCase>& info) { return std::string(info.param.name); });

RMVBDecoder* OpenAac() {
    StreamFormat format{};
    format.kind = kKindAudio;
    format.fourcc = fourcc::RAAC;
    format.sampleRate = 44100;
    format.channels = 2;
    format.bitsPerSample = 16;
    const uint8_t bytes[] = {0x12, 0x10};
    CodecConfig config{};
    config.data = bytes;
    config.size = 2;
    return CreateDecoder(&format, &config);
}

int32_t Feed(RMVBDecoder* handle, const std::vector<uint8_t>& packet, int64_t time) {
    InputSample sample{};
    sample.buffer = packet.data();
    sample.dataEnd = int32_t(packet.size());
    sample.timestamp = time;
    return DecodeSample(handle, &sample);
}

TEST(AacGrowthAllocationTest, AFailedGrowthDropsThePacketAndTheNextPacketDecodes) {
    allocstandins::RegisterAll();
    RMVBDecoder* handle = OpenAac();
    ASSERT_NE(handle, nullptr);
    const std::vector<uint8_t> small(100, 0x33), large(12000, 0x34);
    ASSERT_EQ(Feed(handle, small, 0), 100);  // a buffer of 10240 bytes
    ASSERT_NE(GetDecodedOutput(handle), nullptr);

    uint32_t refused = 0;
    for (uint32_t n = 1; n <= kMaxAllocations; ++n) {
        int32_t consumed = 0;
        bool failed = false;
        {
            const testalloc::Window window(n);
            consumed = Feed(handle, large, 1000000);  // outgrows 10240
            failed = window.Refused();
        }
        if (!failed) {
            EXPECT_EQ(consumed, 12000);
            EXPECT_NE(GetDecodedOutput(handle), nullptr);
            break;
        }
        ++refused;
        EXPECT_EQ(consumed, 0) << "allocation " << n;
        EXPECT_EQ(GetDecodedOutput(handle), nullptr) << "a dropped packet offers nothing, allocation " << n;
        // The decoder stays usable: the next packet obtains a fresh buffer.
        EXPECT_EQ(Feed(handle, small, 2000000), 100) << "allocation " << n;
        EXPECT_NE(GetDecodedOutput(handle), nullptr) << "allocation " << n;
    }
    std::printf("AAC growth: %u allocations refused in turn\n", refused);
    EXPECT_GT(refused, 0u);
    ReleaseDecoder(handle);
    ExpectNothingHeld("after the release", 0);
}

// Packets of header streams and of video allocate nothing, so no failure can reach them.
TEST(SteadyStateAllocationTest, HeaderStreamAndVideoPacketsAllocateNothing) {
    allocstandins::RegisterAll();
    const std::vector<CreateCase> cases = {
        {"cook", kKindAudio, fourcc::COOK, allocsweep::RealAudioHeader(100, 2, 50), 0, 0, 0, 0, false, 200},
        {"rv20_rescaled", kKindVideo, fourcc::RV20, allocsweep::VideoHeader("RV20", 160, 120, 0, 0x20000000), 320, 240,
         160, 120, false, 64},
    };
    for (const CreateCase& c : cases) {
        const StreamFormat format = allocsweep::FormatOf(c);
        CodecConfig config{};
        config.data = c.config.data();
        config.size = int32_t(c.config.size());
        RMVBDecoder* handle = CreateDecoder(&format, &config);
        ASSERT_NE(handle, nullptr) << c.name;
        const std::vector<uint8_t> packet = Packet(c.packetBytes);
        ASSERT_TRUE(DecodesSomething(handle, packet, 0)) << c.name;  // a rescaler's storage is had by now
        uint32_t allocations = 0;
        {
            const testalloc::Window window;
            for (int i = 0; i < 4; ++i) {
                DecodesSomething(handle, packet, 400000 * (i + 1));
                while (GetDecodedOutput(handle) != nullptr) {
                }
                FlushDecoder(handle);
            }
            allocations = window.Count();
        }
        EXPECT_EQ(allocations, 0u) << c.name;
        ReleaseDecoder(handle);
    }
    ExpectNothingHeld("after the releases", 0);
}

}  // namespace
