// Allocation failure, one allocation at a time: while CreateDecoder runs for each kind of
// decoder, and while an AAC packet grows its buffer, the n-th allocation fails for n = 1, 2, ...
// until the call gets through. Every failed call must fail cleanly (null or 0) with the codec
// instance freed and the library use given back (load count 0), and the decoder must stay usable
// where it should. Runs in the Linux build, where the test program replaces operator new.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "codeclib/platform_fake.h"
#include "plugin/entry_points.h"
#include "plugin/fourcc.h"
#include "tests/alloc/alloc_standins.h"
#include "tests/support/allocation_hook.h"

namespace {

constexpr uint32_t kMaxAllocations = 1000;

void PutBE(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * (width - 1 - i)));
}

std::vector<uint8_t> VideoHeader(const char* codedFourcc, uint16_t width, uint16_t height, uint32_t subFormat,
                                 uint32_t version) {
    std::vector<uint8_t> header(40, 0);
    std::memcpy(&header[8], codedFourcc, 4);
    PutBE(header, 12, width, 2);
    PutBE(header, 14, height, 2);
    PutBE(header, 26, subFormat, 4);
    PutBE(header, 30, version, 4);
    header[34] = 44;  // a size-list pair of 176 x 144
    header[35] = 36;
    return header;
}

std::vector<uint8_t> RealAudioHeader(uint32_t frameSize, uint32_t rows, uint32_t subPacketSize) {
    std::vector<uint8_t> header(78 + 4, 0);
    header[0] = 0x2E;
    header[1] = 0x72;
    header[2] = 0x61;
    PutBE(header, 16, 5, 2);
    PutBE(header, 24, frameSize, 4);
    PutBE(header, 40, rows, 2);
    PutBE(header, 44, subPacketSize, 2);
    PutBE(header, 74, 4, 4);  // four bytes of codec data
    return header;
}

struct CreateCase {
    const char* name;
    int32_t kind;
    uint32_t fourcc;
    std::vector<uint8_t> config;
    int32_t width;   // video
    int32_t height;  // video
    bool viaFolder;  // the library is found through the Helix codecs folder, not by its bare name
    size_t packetBytes;
};

std::ostream& operator<<(std::ostream& out, const CreateCase& c) { return out << c.name; }

StreamFormat FormatOf(const CreateCase& c) {
    StreamFormat format{};
    format.kind = c.kind;
    format.fourcc = c.fourcc;
    format.width = c.width;
    format.height = c.height;
    format.frameRate = 25.0;
    format.sampleRate = 44100;
    format.channels = 2;
    format.bitsPerSample = 16;
    return format;
}

std::vector<uint8_t> Packet(size_t bytes) {
    std::vector<uint8_t> packet(bytes, 0x21);
    packet[0] = 0;  // one video segment
    return packet;
}

// One packet, and what the host then collects: a decoder that opened must work. The packet is
// made beforehand, so that only the plug-in allocates here.
bool DecodesSomething(RMVBDecoder* handle, const std::vector<uint8_t>& packet, int64_t time) {
    InputSample sample{};
    sample.buffer = packet.data();
    sample.dataEnd = int32_t(packet.size());
    sample.timestamp = time;
    sample.flags = 1;
    if (DecodeSample(handle, &sample) != int32_t(packet.size())) return false;
    return GetDecodedOutput(handle) != nullptr;
}

void ExpectNothingHeld(const char* when, uint32_t n) {
    EXPECT_EQ(allocstandins::LiveVideoInstances(), 0) << when << ", allocation " << n;
    EXPECT_EQ(allocstandins::LiveAudioInstances(), 0) << when << ", allocation " << n;
    EXPECT_EQ(platform::fake::TotalLoadCount(), 0) << when << ", allocation " << n;
}

class CreateDecoderAllocationTest : public ::testing::TestWithParam<CreateCase> {};

TEST_P(CreateDecoderAllocationTest, EachFailedAllocationEndsTheCreationCleanly) {
    const CreateCase& c = GetParam();
    allocstandins::RegisterAll(c.viaFolder ? u"D:\\Codecs\\" : nullptr);
    const StreamFormat format = FormatOf(c);
    CodecConfig config{};
    config.data = c.config.data();
    config.size = int32_t(c.config.size());

    uint32_t refused = 0;
    bool opened = false;
    for (uint32_t n = 1; n <= kMaxAllocations && !opened; ++n) {
        RMVBDecoder* handle = nullptr;
        bool failed = false;
        {
            const testalloc::Window window(n);
            handle = CreateDecoder(&format, &config);
            failed = window.Refused();
        }
        if (failed) ++refused;
        if (handle == nullptr) {
            EXPECT_TRUE(failed) << "CreateDecoder failed without a refused allocation, allocation " << n;
            ExpectNothingHeld("after a refused creation", n);
            continue;
        }
        // Opened: either no allocation was refused, or the plug-in did without the one that was.
        opened = !failed;
        EXPECT_TRUE(DecodesSomething(handle, Packet(c.packetBytes), 400000)) << "allocation " << n;
        ReleaseDecoder(handle);
        ExpectNothingHeld("after the release", n);
    }
    std::printf("%s: %u allocations refused in turn\n", c.name, refused);
    EXPECT_TRUE(opened) << "never opened within " << kMaxAllocations << " allocations";
    EXPECT_GT(refused, 0u) << "creation allocates nothing: the run tried no failure";
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, CreateDecoderAllocationTest,
    ::testing::Values(
        CreateCase{"rv40_bare_name", kKindVideo, fourcc::RV40, VideoHeader("RV40", 320, 240, 0, 0x40000000), 320, 240,
                   false, 64},
        CreateCase{"rv30_size_list_rescaled_via_folder", kKindVideo, fourcc::RV30,
                   VideoHeader("RV30", 352, 288, 1u << 16, 0x30000000), 176, 144, true, 64},
        CreateCase{"rv20_declared_larger", kKindVideo, fourcc::RV20, VideoHeader("RV20", 160, 120, 0, 0x20000000), 320,
                   240, false, 64},
        CreateCase{"cook_header_stream", kKindAudio, fourcc::COOK, RealAudioHeader(100, 2, 50), 0, 0, false, 200},
        CreateCase{"sipr_via_folder", kKindAudio, fourcc::SIPR, RealAudioHeader(48, 2, 0), 0, 0, true, 96},
        CreateCase{"raac_codec_data_copy", kKindAudio, fourcc::RAAC, {0x12, 0x10, 0x56, 0xE5}, 0, 0, false, 300},
        CreateCase{"racp_via_folder", kKindAudio, fourcc::RACP, {0x13, 0x90}, 0, 0, true, 300}),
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
        {"cook", kKindAudio, fourcc::COOK, RealAudioHeader(100, 2, 50), 0, 0, false, 200},
        {"rv20_rescaled", kKindVideo, fourcc::RV20, VideoHeader("RV20", 160, 120, 0, 0x20000000), 320, 240, false, 64},
    };
    for (const CreateCase& c : cases) {
        const StreamFormat format = FormatOf(c);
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
