// SPDX-License-Identifier: LGPL-2.1-or-later
// Decoding packets, handing out pictures and flushing, against the stand-in codec library.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "codecapi/codec_status.h"
#include "tests/video/video_standin_fixture.h"
#include "video/rv_decoder.h"

using namespace rmvb;

using videostandin::Call;

namespace {

// Expected picture bytes for a seed. The 8 spare bytes exist while WritePattern runs and are then
// cut off, leaving 4608 bytes for 64 x 48.
std::vector<uint8_t> Pattern(uint32_t width, uint32_t height, uint32_t seed) {
    std::vector<uint8_t> bytes(size_t(width) * height * 3 / 2 + 8, 0);
    videostandin::WritePattern(bytes.data(), width, height, seed);
    bytes.resize(size_t(width) * height * 3 / 2);
    return bytes;
}

// The three planes of a picture as the host reads them, packed in the declared-size layout.
std::vector<uint8_t> PlanesOf(const VideoPicture& picture) {
    // Whole strides are copied, so a comparison with Pattern also fails when a stride differs from
    // the plane's width: 64 x 48 needs strides of 64 and 32 to give 4608 bytes.
    const size_t luma = size_t(picture.strideY) * picture.height;
    const size_t chroma = size_t(picture.strideU) * (picture.height / 2);
    std::vector<uint8_t> bytes(picture.planeY, picture.planeY + luma);
    bytes.insert(bytes.end(), picture.planeU, picture.planeU + chroma);
    bytes.insert(bytes.end(), picture.planeV, picture.planeV + chroma);
    return bytes;
}

}  // namespace

class VideoDecodeTest : public VideoStandinTest {
protected:
    // A 64 x 48 RV40 stream whose codec reports pictures of the same size.
    void SetUp() override {
        UseStandin();
        settings_.decodedWidth = 64;
        settings_.decodedHeight = 48;
        Configure();
        handle = CreateStream(64, 48);
        ASSERT_TRUE(handle);
        // Drops the calls logged while the stream was created, so that the tests count just what
        // their own packets cause.
        ClearLog();
    }

    // Returns a reference into the member vector, which stays valid until the next call replaces
    // that vector. The count check is not fatal, so an empty log gets a blank Call to keep the
    // index valid; the test has failed by then but can run on.
    const Call& OnlyTransform() {
        transforms = Calls(videostandin::kTransform);
        EXPECT_EQ(transforms.size(), 1u);
        if (transforms.empty()) transforms.push_back(Call{});
        return transforms[0];
    }

    Handle handle;
    std::vector<Call> transforms;
};

// Nothing to decode gives 0 and no codec call, unlike a packet that is merely too short, which is
// reported as consumed in full.
TEST_F(VideoDecodeTest, EmptyOrMissingPacketIsNotTaken) {
    std::vector<uint8_t> packet = MakePacket(0, 20);
    InputSample sample{};
    sample.buffer = packet.data();
    sample.dataStart = 10;
    sample.dataEnd = 10;
    EXPECT_EQ(DecodeSample(handle.get(), &sample), 0);
    sample.buffer = nullptr;
    // The range is now 0 to 10, no longer empty, which leaves the null buffer as the reason for
    // refusal.
    sample.dataStart = 0;
    EXPECT_EQ(DecodeSample(handle.get(), &sample), 0);
    EXPECT_EQ(log_.count, 0u);
    EXPECT_EQ(Output(handle.get()), nullptr);
}

// The first packet byte, k, announces k + 1 segments of 8 bytes, so the payload starts at 1 + 8 *
// (k + 1). With k = 0 that is byte 9, the end of this packet: the codec is still called, with a
// length of 0 and a pointer one past the last byte.
TEST_F(VideoDecodeTest, NineBytePacketHasOneSegmentAndNoPayload) {
    const std::vector<uint8_t> packet = MakePacket(0, 9);
    EXPECT_EQ(Feed(handle.get(), packet, 400000), 9);
    const Call& call = OnlyTransform();
    EXPECT_EQ(call.args[0], reinterpret_cast<uintptr_t>(packet.data() + 9));
    EXPECT_EQ(call.recordBytes, 24u);
    EXPECT_EQ(Word(call, 0), 0u);   // payloadLength
    EXPECT_EQ(Word(call, 4), 0u);
    EXPECT_EQ(Word(call, 8), 0u);   // k
    // The segment table's address is compared in its low 32 bits because a record word holds no
    // more.
    EXPECT_EQ(Word(call, 12), uint32_t(reinterpret_cast<uintptr_t>(packet.data() + 1)));
    EXPECT_EQ(Word(call, 16), 0u);
    EXPECT_EQ(Word(call, 20), 40u);  // ms
    // The codec instance travels as the fifth argument of the transform call.
    EXPECT_EQ(call.args[4], Calls(videostandin::kTransform)[0].instance);
    EXPECT_NE(call.instance, 0u);
}

// With k = 2 the table ends at 1 + 8 * 3 = 25, which leaves 100 - 25 = 75 payload bytes.
TEST_F(VideoDecodeTest, ThreeSegmentsLeaveThePayloadAfterByte24) {
    const std::vector<uint8_t> packet = MakePacket(2, 100);
    EXPECT_EQ(Feed(handle.get(), packet), 100);
    const Call& call = OnlyTransform();
    EXPECT_EQ(Word(call, 0), 75u);
    EXPECT_EQ(Word(call, 8), 2u);
    EXPECT_EQ(Word(call, 12), uint32_t(reinterpret_cast<uintptr_t>(packet.data() + 1)));
    EXPECT_EQ(call.args[0], reinterpret_cast<uintptr_t>(packet.data() + 25));
    // The stand-in logged the first payload bytes it was given.
    const size_t logged = call.recordBytes - 24;
    EXPECT_EQ(0, std::memcmp(call.record + 24, packet.data() + 25, logged));
}

// The codec is reached from a size of 1 + 8 * (k + 1) upwards: 9 for k = 0, 25 for k = 2 and 2049
// for k = 255. The cases sit on both sides of that limit.
struct ShortPacketCase {
    uint8_t k;
    size_t size;
    bool transformed;
};

class VideoShortPacketTest : public VideoDecodeTest, public ::testing::WithParamInterface<ShortPacketCase> {};

TEST_P(VideoShortPacketTest, PacketShorterThanItsSegmentTableIsConsumedUntouched) {
    const std::vector<uint8_t> packet = MakePacket(GetParam().k, GetParam().size);
    // The full size comes back even when the codec is not called, so the caller sees the packet as
    // used up.
    EXPECT_EQ(Feed(handle.get(), packet), int32_t(GetParam().size));
    EXPECT_EQ(Calls(videostandin::kTransform).size(), GetParam().transformed ? 1u : 0u);
    if (GetParam().transformed) {
        EXPECT_EQ(Word(Calls(videostandin::kTransform)[0], 0), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Lengths, VideoShortPacketTest,
                         ::testing::Values(ShortPacketCase{0, 1, false}, ShortPacketCase{0, 8, false},
                                           ShortPacketCase{2, 24, false}, ShortPacketCase{2, 25, true},
                                           ShortPacketCase{255, 2048, false}, ShortPacketCase{255, 2049, true}));

// Packet times count 10000 units to the millisecond. The division truncates toward zero: 15999
// gives 1, -9999 gives 0 and -15999 gives -1, which the unsigned word shows as 0xFFFFFFFF.
struct PacketTimeCase {
    int64_t packetTime;
    uint32_t timeMs;
};

class VideoPacketTimeTest : public VideoDecodeTest, public ::testing::WithParamInterface<PacketTimeCase> {};

TEST_P(VideoPacketTimeTest, PacketTimeReachesTheCodecInMilliseconds) {
    Feed(handle.get(), MakePacket(0, 12), GetParam().packetTime);
    EXPECT_EQ(Word(OnlyTransform(), 20), GetParam().timeMs);
}

INSTANTIATE_TEST_SUITE_P(Times, VideoPacketTimeTest,
                         ::testing::Values(PacketTimeCase{0, 0}, PacketTimeCase{9999, 0}, PacketTimeCase{15999, 1},
                                           PacketTimeCase{-15999, 0xFFFFFFFFu}, PacketTimeCase{-9999, 0},
                                           PacketTimeCase{400000, 40},
                                           // only the low 32 bits of the milliseconds go over
                                           PacketTimeCase{(int64_t(1) << 32) * 10000 + 50000, 5}));

// The way back multiplies by 10000 after widening the unsigned value to 64 bits. 0x80000000 ms
// must become 21474836480000; a signed 32-bit step would make it negative.
struct PictureTimeCase {
    uint32_t timeMs;
    int64_t time;
};

class VideoPictureTimeTest : public VideoDecodeTest, public ::testing::WithParamInterface<PictureTimeCase> {};

TEST_P(VideoPictureTimeTest, PictureCarriesTheCodecsTime) {
    settings_.echoTime = 0;
    settings_.outputTimeMs = GetParam().timeMs;
    Configure();
    Feed(handle.get(), MakePacket(0, 12), 123456789);
    const VideoPicture* picture = Output(handle.get());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->time, GetParam().time);
    EXPECT_EQ(picture->time2, GetParam().time);
}

INSTANTIATE_TEST_SUITE_P(Times, VideoPictureTimeTest,
                         ::testing::Values(PictureTimeCase{0, 0}, PictureTimeCase{40, 400000},
                                           PictureTimeCase{0x80000000u, int64_t(0x80000000u) * 10000},
                                           PictureTimeCase{0xFFFFFFFFu, 42949672950000}));

TEST_F(VideoDecodeTest, PictureAtTheDeclaredSizeIsHandedOutOnce) {
    settings_.patternSeed = 9;
    Configure();
    EXPECT_EQ(Feed(handle.get(), MakePacket(0, 12), 400000), 12);
    const VideoPicture* picture = Output(handle.get());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->pictureFlag, 1);
    EXPECT_EQ(picture->width, 64);
    EXPECT_EQ(picture->height, 48);
    EXPECT_EQ(picture->time, 400000);
    EXPECT_EQ(picture->duration, 400000);
    EXPECT_EQ(PlanesOf(*picture), Pattern(64, 48, 9));
    // Collecting a picture empties the slot, and a second request without a new packet gets null.
    EXPECT_EQ(Output(handle.get()), nullptr);
}

// Bit 0 of the flags announces a picture, which is why 0xFFFFFFFE counts as none. A failing status
// overrules the flag even when that bit is set.
struct NoPictureCase {
    const char* name;
    int32_t transformStatus;
    uint32_t pictureFlags;
};

class VideoNoPictureTest : public VideoDecodeTest, public ::testing::WithParamInterface<NoPictureCase> {};

TEST_P(VideoNoPictureTest, PacketIsConsumedAndAWaitingPictureSurvives) {
    EXPECT_EQ(Feed(handle.get(), MakePacket(0, 12), 400000), 12);  // a picture, not collected
    settings_.transformStatus = GetParam().transformStatus;
    settings_.pictureFlags = GetParam().pictureFlags;
    settings_.writePicture = 0;
    Configure();
    EXPECT_EQ(Feed(handle.get(), MakePacket(0, 30), 800000), 30);
    const VideoPicture* picture = Output(handle.get());
    ASSERT_NE(picture, nullptr);
    // The time is that of the first packet, so the second one neither replaced nor dropped the
    // waiting picture.
    EXPECT_EQ(picture->time, 400000);
    // The slot is empty now; the same kind of packet must not bring the collected picture back.
    EXPECT_EQ(Feed(handle.get(), MakePacket(0, 30), 1200000), 30);
    EXPECT_EQ(Output(handle.get()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, VideoNoPictureTest,
    ::testing::Values(NoPictureCase{"FlagClear", 0, 0}, NoPictureCase{"OtherFlagsOnly", 0, 0xFFFFFFFE},
                      NoPictureCase{"TransformFails", kFail, 1},
                      NoPictureCase{"TransformFailsWithFlag", -1, 1}),
    [](const ::testing::TestParamInfo<NoPictureCase>& info) { return std::string(info.param.name); });

// There is one waiting slot, not a queue: the newer picture's time and planes are handed out, and
// the older one is gone.
TEST_F(VideoDecodeTest, SecondPictureReplacesAnUncollectedFirst) {
    settings_.patternSeed = 1;
    Configure();
    Feed(handle.get(), MakePacket(0, 12), 400000);
    settings_.patternSeed = 2;
    Configure();
    Feed(handle.get(), MakePacket(0, 12), 800000);
    const VideoPicture* picture = Output(handle.get());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->time, 800000);
    EXPECT_EQ(PlanesOf(*picture), Pattern(64, 48, 2));
    EXPECT_EQ(Output(handle.get()), nullptr);
}

// A flush sends the codec an 8-byte message of two words, 20 and 0, and empties the waiting slot.
TEST_F(VideoDecodeTest, FlushTellsTheCodecAndForgetsAWaitingPicture) {
    Feed(handle.get(), MakePacket(0, 12), 400000);
    FlushDecoder(handle.get());
    EXPECT_EQ(Output(handle.get()), nullptr);
    const std::vector<Call> hive = Calls(videostandin::kHiveMessage);
    ASSERT_EQ(hive.size(), 1u);
    ASSERT_EQ(hive[0].recordBytes, 8u);
    EXPECT_EQ(Word(hive[0], 0), 20u);
    EXPECT_EQ(Word(hive[0], 4), 0u);
    // The message has to reach the same codec instance that decoded the packet.
    EXPECT_EQ(hive[0].instance, Calls(videostandin::kTransform)[0].instance);
    // The decoder stays usable.
    Feed(handle.get(), MakePacket(0, 12), 800000);
    ASSERT_NE(Output(handle.get()), nullptr);
}

// Works on RVDecoder directly to read Flush's result, which must be the codec's status unchanged,
// including a positive one such as 5.
TEST_F(VideoDecodeTest, FlushReturnsTheCodecsStatus) {
    RVDecoder decoder;
    HeaderFields fields;
    fields.codedWidth = 64;
    fields.codedHeight = 48;
    const std::vector<uint8_t> header = BuildHeader(fields);
    const StreamFormat format = VideoFormat(fourcc::RV40, 64, 48);
    const CodecConfig config = ConfigOf(header);
    ASSERT_EQ(decoder.Open(&format, &config), 1);
    for (int32_t status : {0, 5, kFail}) {
        settings_.hiveMessageStatus = status;
        Configure();
        EXPECT_EQ(decoder.Flush(), status);
    }
    decoder.Close();
}

TEST_F(VideoDecodeTest, SyncFlagMakesNoDifference) {
    // One packet serves all rounds because the record contains its address; a fresh packet per
    // round could make the records differ for reasons unrelated to the flags.
    const std::vector<uint8_t> packet = MakePacket(1, 40);
    std::vector<std::vector<uint8_t>> records;
    std::vector<std::vector<uint8_t>> pictures;
    for (uint32_t flags : {1u, 0u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
        // Without this OnlyTransform would find two calls in the second round.
        ClearLog();
        EXPECT_EQ(Feed(handle.get(), packet, 400000, flags), 40);
        const Call& call = OnlyTransform();
        // Copied out, since the next OnlyTransform call replaces the vector that call refers to.
        records.emplace_back(call.record, call.record + call.recordBytes);
        const VideoPicture* picture = Output(handle.get());
        ASSERT_NE(picture, nullptr);
        pictures.push_back(PlanesOf(*picture));
        EXPECT_EQ(picture->time, 400000);
    }
    for (size_t i = 1; i < records.size(); ++i) {
        EXPECT_EQ(records[i], records[0]);
        EXPECT_EQ(pictures[i], pictures[0]);
    }
}

// A picture is kept when both sides are nonzero and width * height * 3 / 2 fits the buffer. 64 x
// 65 needs 6240 bytes against 6144 and is refused. 0x10000 x 0x10000 is 2^32 pixels, which a
// 32-bit product would turn into 0.
struct DecodedSizeCase {
    const char* name;
    uint32_t decodedWidth;
    uint32_t decodedHeight;
    bool kept;
};

class VideoDecodedSizeTest : public VideoDecodeTest, public ::testing::WithParamInterface<DecodedSizeCase> {};

TEST_P(VideoDecodedSizeTest, PictureIsKeptOnlyWhenTheBuffersCanHoldIt) {
    const DecodedSizeCase& c = GetParam();
    Feed(handle.get(), MakePacket(0, 12), 400000);  // waiting, but its planes get overwritten
    // For a picture too large the stand-in only reports the size: a real codec would already
    // have written past the buffer.
    settings_.decodedWidth = c.decodedWidth;
    settings_.decodedHeight = c.decodedHeight;
    settings_.writePicture = c.kept ? 1 : 0;
    Configure();
    EXPECT_EQ(Feed(handle.get(), MakePacket(0, 12), 800000), 12);
    const VideoPicture* picture = Output(handle.get());
    if (!c.kept) {
        // The picture from the first packet is lost too, because its planes share the buffers the
        // codec was given. This differs from a packet that yields no picture, after which a
        // waiting one survives.
        EXPECT_EQ(picture, nullptr);
        return;
    }
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->time, 800000);
    // The host gets the declared size even when the codec decoded 64 x 64.
    EXPECT_EQ(picture->width, 64);
    EXPECT_EQ(picture->height, 48);
}

// 64 x 48 buffers hold 6144 bytes each.
INSTANTIATE_TEST_SUITE_P(
    Sizes, VideoDecodedSizeTest,
    ::testing::Values(DecodedSizeCase{"Larger", 128, 96, false}, DecodedSizeCase{"JustTooLarge", 64, 65, false},
                      // 64 x 64 x 3 / 2 = 6144: the picture fills the buffers exactly (rescaled to 64 x 48)
                      DecodedSizeCase{"ExactlyFills", 64, 64, true},
                      // 17 x 243 x 3 / 2 = 6196, though its planes end at byte 6131: refused all the same
                      DecodedSizeCase{"OddPlanesFitBlockDoesNot", 17, 243, false},
                      DecodedSizeCase{"ZeroWidth", 0, 48, false}, DecodedSizeCase{"ZeroHeight", 64, 0, false},
                      DecodedSizeCase{"ProductWraps", 0x10000, 0x10000, false},
                      DecodedSizeCase{"HugeWidth", 0xFFFFFFFF, 1, false},
                      // w x h x 3 is 2^64 + 26: a 64-bit byte count would wrap to 13
                      DecodedSizeCase{"ByteCountWraps", 0x77A90C3E, 0xB68FA971, false}),
    [](const ::testing::TestParamInfo<DecodedSizeCase>& info) { return std::string(info.param.name); });
