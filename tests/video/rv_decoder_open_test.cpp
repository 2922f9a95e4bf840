// SPDX-License-Identifier: LGPL-2.1-or-later
// Opening, closing and destroying video streams against the stand-in codec libraries.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "codecapi/codec_status.h"
#include "codeclib/codec_library_search.h"
#include "tests/support/guarded_bytes.h"
#include "tests/video/video_standin_fixture.h"
#include "video/rv_decoder.h"

using videostandin::Call;

namespace {

const std::vector<uint8_t> kRv40Header = BuildHeader(HeaderFields{});

// An RV30 header that gets the size list: version at the threshold, n from subFormat.
HeaderFields SizeListFields(uint32_t pairCount) {
    // pairCount must be 1 to 8: zero would wrap in the subtraction below, and the 14 extra bytes
    // fill seven pairs after the coded size.
    HeaderFields fields;
    fields.codedFourcc = fourcc::RV30;
    fields.codedWidth = 176;
    fields.codedHeight = 144;
    fields.version = 0x20200002;
    // The count is stored less one, starting at bit 16: one pair gives 0x10001234 and eight give
    // 0x10071234. The bits around it are not zero, so reading the count from the wrong place gives
    // a wrong number.
    fields.subFormat = 0x10000000u | ((pairCount - 1) << 16) | 0x1234;
    // The values 10 to 23 all differ, so a skipped, repeated or swapped byte shows up in the list
    // the codec receives.
    for (int i = 0; i < 14; ++i) fields.extraSizes[i] = uint8_t(10 + i);
    return fields;
}

// Collects the 32-bit words from offset 12 to the end of the logged record, so the result's length
// also checks the record's length. One pair takes offsets 12 and 16, which makes a 20-byte record;
// a record of 12 bytes or less gives an empty list.
std::vector<uint32_t> SizeListOf(const Call& call) {
    std::vector<uint32_t> sizes;
    for (uint32_t offset = 12; offset < call.recordBytes; offset += 4) sizes.push_back(Word(call, offset));
    return sizes;
}

}  // namespace

// ---- Which file is asked for ----

struct LibraryNameCase {
    // Goes into the stream format handed to Create, while the header stays kRv40Header in each
    // case. The file name must therefore follow the format's fourcc and not the header's.
    uint32_t fourcc;
    const char16_t* preferred;
    const char16_t* legacy;
};

class VideoLibraryNameTest : public VideoStandinTest, public ::testing::WithParamInterface<LibraryNameCase> {};

// The union of the preferred and legacy names in the cases below. A name added to a case belongs
// here too, or the test for ignored names will not place it for the other fourccs.
const char16_t* const kAllVideoNames[] = {u"drvc.dll",     u"drv2.dll",     u"drvi.dll",    u"drv13260.dll",
                                          u"drv23260.dll", u"drv33260.dll", u"drv43260.dll"};

TEST_P(VideoLibraryNameTest, OpensFromThePreferredName) {
    UseStandin(u"video_standin_rv20.dll", GetParam().preferred);
    EXPECT_TRUE(Create(VideoFormat(GetParam().fourcc, 320, 240), kRv40Header));
}

TEST_P(VideoLibraryNameTest, OpensFromTheLegacyNameAlone) {
    UseStandin(u"video_standin_rv20.dll", GetParam().legacy);
    EXPECT_TRUE(Create(VideoFormat(GetParam().fourcc, 320, 240), kRv40Header));
}

// Fills the folder with working libraries under the five names that do not belong to the fourcc.
// For RV30 these are all but drvc.dll and drv33260.dll, so a successful open would mean the search
// accepted a file of another format.
TEST_P(VideoLibraryNameTest, IgnoresEveryOtherVideoName) {
    for (const char16_t* name : kAllVideoNames) {
        // Building a std::u16string makes this compare the characters; comparing the two pointers
        // would only compare addresses.
        if (std::u16string(name) == GetParam().preferred || std::u16string(name) == GetParam().legacy) continue;
        folder.Place(name, u"video_standin_rv20.dll");
    }
    root.SetFolder(kRealNetworksCodecsKey, folder.Path());
    EXPECT_FALSE(Create(VideoFormat(GetParam().fourcc, 320, 240), kRv40Header));
}

// Names are shared between formats: RV10, RV30 and RV40 all prefer drvc.dll, and RV40 and RV41
// have the same legacy name. The pair as a whole is what tells the formats apart.
INSTANTIATE_TEST_SUITE_P(PerFourcc, VideoLibraryNameTest,
                         ::testing::Values(LibraryNameCase{fourcc::RV10, u"drvc.dll", u"drv13260.dll"},
                                           LibraryNameCase{fourcc::RV20, u"drv2.dll", u"drv23260.dll"},
                                           LibraryNameCase{fourcc::RV30, u"drvc.dll", u"drv33260.dll"},
                                           LibraryNameCase{fourcc::RV40, u"drvc.dll", u"drv43260.dll"},
                                           LibraryNameCase{fourcc::RV41, u"drvi.dll", u"drv43260.dll"}));

// ---- Entry points ----

using VideoOpenTest = VideoStandinTest;

// Takes one stream through its whole life so that each of the five operations is called once:
// opening gives Init and the custom message, Feed gives Transform, the flush gives the hive
// message and the reset gives Free. The size list header is needed here, since without it no
// custom message would be sent.
TEST_F(VideoOpenTest, SecondNamesAloneServeEveryOperation) {
    UseStandin(u"video_standin_rv40.dll");
    Handle handle = Create(VideoFormat(fourcc::RV30, 176, 144), BuildHeader(SizeListFields(1)));
    ASSERT_TRUE(handle);
    Feed(handle.get(), MakePacket(0, 16));
    FlushDecoder(handle.get());
    // Free is logged only when the decoder goes away, so this must come before the log is read.
    handle.reset();
    std::vector<uint32_t> operations;
    for (const Call& call : AllCalls()) {
        operations.push_back(call.operation);
        EXPECT_EQ(call.family, videostandin::kRV40Names) << "operation " << call.operation;
    }
    EXPECT_EQ(operations, (std::vector<uint32_t>{videostandin::kInit, videostandin::kCustomMessage,
                                                 videostandin::kTransform, videostandin::kHiveMessage,
                                                 videostandin::kFree}));
}

// A decoder that chose one name family for the whole library would fail here, because neither
// family is complete in this DLL. The expected table pairs each operation, in call order, with the
// family its entry point must come from.
TEST_F(VideoOpenTest, EachOperationIsResolvedOnItsOwnFirstNamesFirst) {
    // Free and Init exist only as RV40 names; Transform exists under both and must come from RV20.
    UseStandin(u"video_standin_mix.dll");
    Handle handle = Create(VideoFormat(fourcc::RV30, 176, 144), BuildHeader(SizeListFields(1)));
    ASSERT_TRUE(handle);
    Feed(handle.get(), MakePacket(0, 16));
    FlushDecoder(handle.get());
    handle.reset();
    const struct {
        videostandin::Operation operation;
        videostandin::NameFamily family;
    } expected[] = {{videostandin::kInit, videostandin::kRV40Names},
                    {videostandin::kCustomMessage, videostandin::kRV20Names},
                    {videostandin::kTransform, videostandin::kRV20Names},
                    {videostandin::kHiveMessage, videostandin::kRV20Names},
                    {videostandin::kFree, videostandin::kRV40Names}};
    // Stops the test on a different count, so that the loop below reads only entries that were
    // logged.
    ASSERT_EQ(log.count, 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(log.calls[i].operation, expected[i].operation) << i;
        EXPECT_EQ(log.calls[i].family, expected[i].family) << i;
    }
}

// All entry points must be resolved before Init runs. If the gap were noticed only later, an
// instance would already exist and need freeing; here the log stays empty and only the library has
// to be given back.
TEST_F(VideoOpenTest, MissingHiveMessageFailsOpenAndGivesTheLibraryBack) {
    UseStandin(u"video_standin_nohive.dll");
    EXPECT_FALSE(Create(VideoFormat(fourcc::RV40, 320, 240), kRv40Header));
    EXPECT_EQ(log.count, 0u) << "nothing is initialised before every operation is found";
    // The test's own load has to go first; otherwise the DLL would stay loaded whatever the
    // decoder did.
    DropOwnLoad();
    EXPECT_FALSE(StandinLoaded());
}

TEST_F(VideoOpenTest, NoLibraryFailsOpen) {
    // The search gets a folder to look in, but nothing was placed there, so it is the missing file
    // that makes the open fail.
    root.SetFolder(kRealNetworksCodecsKey, folder.Path());
    EXPECT_FALSE(Create(VideoFormat(fourcc::RV40, 320, 240), kRv40Header));
}

// ---- The stream header ----

TEST_F(VideoOpenTest, InitRecordCarriesTheHeaderFieldsInNativeOrder) {
    UseStandin();
    HeaderFields fields;
    fields.codedWidth = 0x0140;
    fields.codedHeight = 0x00F0;
    fields.subFormat = 0x10003001;
    fields.version = 0x40008000;
    // The declared size differs from the coded one: the record takes the header's.
    Handle handle = Create(VideoFormat(fourcc::RV40, 640, 480), BuildHeader(fields));
    ASSERT_TRUE(handle);
    const std::vector<Call> init = Calls(videostandin::kInit);
    ASSERT_EQ(init.size(), 1u);
    // Little-endian layout: bytes 2 and 3 hold the width, so 0x0140 appears as 40 01, and bytes 4
    // and 5 the height. Bytes 12 to 15 hold subFormat 0x10003001 as 01 30 00 10, and bytes 20 to
    // 23 the version 0x40008000 as 00 80 00 40.
    const uint8_t expected[24] = {11, 0, 0x40, 0x01, 0xF0, 0, 0, 0, 0, 0, 0, 0,
                                  0x01, 0x30, 0x00, 0x10, 1, 0, 0, 0, 0x00, 0x80, 0x00, 0x40};
    ASSERT_EQ(init[0].recordBytes, 24u);
    EXPECT_EQ(0, std::memcmp(init[0].record, expected, 24));
}

// Covers four unusable configurations: none at all, one byte short of the 34 that do open, a
// negative size and a null data pointer with a valid size. The negative size must be tested as
// signed, since as unsigned it would look very large.
TEST_F(VideoOpenTest, ShortOrMissingHeaderFailsWithoutInit) {
    UseStandin();
    const std::vector<uint8_t> header33 = BuildHeader(HeaderFields{}, 33);
    const CodecConfig config33 = ConfigOf(header33);
    const CodecConfig negative = ConfigOf(kRv40Header.data(), -48);
    const CodecConfig noData = ConfigOf(nullptr, 48);
    // The cast gives the null entry the same type as the others; a bare nullptr would keep the
    // compiler from deducing one element type for the list.
    for (const CodecConfig* config : {static_cast<const CodecConfig*>(nullptr), &config33, &negative, &noData}) {
        EXPECT_FALSE(Create(VideoFormat(fourcc::RV40, 320, 240), config));
    }
    EXPECT_EQ(log.count, 0u) << "neither Init nor Free is called";
    DropOwnLoad();
    EXPECT_FALSE(StandinLoaded());
}

TEST_F(VideoOpenTest, ReadsNoHeaderBytePastTheHostsSize) {
    UseStandin();
    // 34 bytes flush against an inaccessible page: the size list's second pair lies past them.
    const std::vector<uint8_t> header34 = BuildHeader(SizeListFields(2), 34);
    const GuardedBytes guarded(header34.data(), header34.size());
    const CodecConfig config = ConfigOf(guarded.data(), 34);
    EXPECT_TRUE(Create(VideoFormat(fourcc::RV30, 176, 144), &config));
    const std::vector<Call> message = Calls(videostandin::kCustomMessage);
    ASSERT_EQ(message.size(), 1u);
    // The second pair would come from bytes 34 and 35, which a 34-byte header lacks, so both its
    // entries are zero and the stream still opens.
    EXPECT_EQ(SizeListOf(message[0]), (std::vector<uint32_t>{176, 144, 0, 0}));
}

// Eight pairs need the most header bytes: the first is the coded size and the other seven take two
// bytes each, from 34 to 47. Nothing past byte 47 is needed, so a read that trusted the claimed
// size would hit the guard page.
TEST_F(VideoOpenTest, ReadsOnlyTheFirst48BytesOfALongerHeader) {
    UseStandin();
    // A configuration that claims 200 bytes but whose bytes past 48 cannot be read.
    const std::vector<uint8_t> header = BuildHeader(SizeListFields(8), 48);
    const GuardedBytes guarded(header.data(), header.size());
    const CodecConfig config = ConfigOf(guarded.data(), 200);
    EXPECT_TRUE(Create(VideoFormat(fourcc::RV30, 176, 144), &config));
    const std::vector<Call> message = Calls(videostandin::kCustomMessage);
    ASSERT_EQ(message.size(), 1u);
    EXPECT_EQ(Word(message[0], 4), 8u);
}

struct SizeListCase {
    const char* name;
    // Written into the header, while the stream format stays RV30 in each case, so the decision
    // has to come from the header.
    uint32_t codedFourcc;
    uint32_t version;
    bool messageSent;
};

class VideoSizeListConditionTest : public VideoStandinTest, public ::testing::WithParamInterface<SizeListCase> {};

// The custom message is sent when the coded fourcc is RV10, RV20 or RV30 and the version has
// reached 0x20200002. One less, 0x20200001, sends nothing, and RV41 gets none even at the highest
// version. The stream opens either way.
TEST_P(VideoSizeListConditionTest, SendsTheSizeListOnlyToOlderStreams) {
    UseStandin();
    HeaderFields fields = SizeListFields(8);
    fields.codedFourcc = GetParam().codedFourcc;
    fields.version = GetParam().version;
    EXPECT_TRUE(Create(VideoFormat(fourcc::RV30, 176, 144), BuildHeader(fields)));
    EXPECT_EQ(Calls(videostandin::kCustomMessage).size(), GetParam().messageSent ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Headers, VideoSizeListConditionTest,
    ::testing::Values(SizeListCase{"RV10", fourcc::RV10, 0x20200002, true},
                      SizeListCase{"RV20", fourcc::RV20, 0x30000000, true},
                      SizeListCase{"RV30AtThreshold", fourcc::RV30, 0x20200002, true},
                      SizeListCase{"RV30BelowThreshold", fourcc::RV30, 0x20200001, false},
                      SizeListCase{"RV30OldVersion", fourcc::RV30, 0x10003000, false},
                      SizeListCase{"RV40", fourcc::RV40, 0x40000000, false},
                      SizeListCase{"RV41", fourcc::RV41, 0xFFFFFFFF, false}),
    [](const ::testing::TestParamInfo<SizeListCase>& info) { return std::string(info.param.name); });

TEST_F(VideoOpenTest, SizeListOfOnePairHoldsTheCodedSize) {
    UseStandin();
    Handle handle = Create(VideoFormat(fourcc::RV30, 176, 144), BuildHeader(SizeListFields(1)));
    ASSERT_TRUE(handle);
    const std::vector<Call> message = Calls(videostandin::kCustomMessage);
    ASSERT_EQ(message.size(), 1u);
    EXPECT_EQ(Word(message[0], 0), 36u);
    EXPECT_EQ(Word(message[0], 4), 1u);
    EXPECT_EQ(SizeListOf(message[0]), (std::vector<uint32_t>{176, 144}));
    // The message must go to the instance that Init created.
    EXPECT_EQ(message[0].instance, Calls(videostandin::kInit)[0].instance);
}

// Each header byte holds a size divided by four, so the bytes 10 to 23 become 40 to 92, following
// the coded size, which is sent unscaled.
TEST_F(VideoOpenTest, SizeListOfEightPairsUsesHeaderBytes34To47) {
    UseStandin();
    EXPECT_TRUE(Create(VideoFormat(fourcc::RV30, 176, 144), BuildHeader(SizeListFields(8))));
    const std::vector<Call> message = Calls(videostandin::kCustomMessage);
    ASSERT_EQ(message.size(), 1u);
    EXPECT_EQ(Word(message[0], 4), 8u);
    std::vector<uint32_t> expected = {176, 144};
    for (uint32_t i = 0; i < 14; ++i) expected.push_back(4 * (10 + i));
    EXPECT_EQ(SizeListOf(message[0]), expected);
}

// Pairs 2 to 4 take bytes 34 to 39, two each. In a 39-byte header the values 10 to 14 become 40 to
// 56, and only the second half of pair 4 is absent, which leaves the final zero. The list keeps
// its announced length of four pairs.
TEST_F(VideoOpenTest, SizeListEntriesPastTheHeaderAreZero) {
    UseStandin();
    // 39 bytes: bytes 34 to 38 exist, 39 to 41 (the rest of pair 4) do not.
    EXPECT_TRUE(Create(VideoFormat(fourcc::RV30, 176, 144), BuildHeader(SizeListFields(4), 39)));
    const std::vector<Call> message = Calls(videostandin::kCustomMessage);
    ASSERT_EQ(message.size(), 1u);
    EXPECT_EQ(SizeListOf(message[0]), (std::vector<uint32_t>{176, 144, 40, 44, 48, 52, 56, 0}));
}

// ---- Declared sizes and frame rates ----

struct DeclaredSizeCase {
    int32_t width;
    int32_t height;
    // The header's own size, 16 bits a side, so 65535 is the largest it can announce. It is
    // checked separately from the declared size: either one alone can refuse the stream.
    uint16_t codedWidth;
    uint16_t codedHeight;
};

class VideoRefusedSizeTest : public VideoStandinTest, public ::testing::WithParamInterface<DeclaredSizeCase> {};

TEST_P(VideoRefusedSizeTest, OpenRefusesTheStreamBeforeInit) {
    UseStandin();
    HeaderFields fields;
    fields.codedWidth = GetParam().codedWidth;
    fields.codedHeight = GetParam().codedHeight;
    EXPECT_FALSE(Create(VideoFormat(fourcc::RV40, GetParam().width, GetParam().height), BuildHeader(fields)));
    EXPECT_EQ(log.count, 0u);
}

// 46341 squared, doubled, is 4294976562, just over 2^32, and 65536 squared wraps to 0 in 32 bits.
// The sizes 4097 x 4096, 16384 x 1025 and 8192 x 2049 are each one step over 2^24 pixels. The last
// case has only 131072 pixels and is refused for its side of 65536.
INSTANTIATE_TEST_SUITE_P(Sizes, VideoRefusedSizeTest,
                         ::testing::Values(DeclaredSizeCase{0, 240, 320, 240}, DeclaredSizeCase{320, 0, 320, 240},
                                           DeclaredSizeCase{-320, 240, 320, 240},
                                           DeclaredSizeCase{320, -240, 320, 240},
                                           // 2 x w x h beyond 32 bits, or its product wrapping around
                                           DeclaredSizeCase{46341, 46341, 320, 240},
                                           DeclaredSizeCase{65536, 65536, 320, 240},
                                           // the header announces a picture whose buffers cannot exist
                                           DeclaredSizeCase{320, 240, 65535, 65535},
                                           // beyond the largest picture a stream may have (2^24 pixels)
                                           DeclaredSizeCase{20480, 10240, 320, 240},
                                           DeclaredSizeCase{4097, 4096, 320, 240},
                                           DeclaredSizeCase{16384, 1025, 320, 240},
                                           DeclaredSizeCase{320, 240, 20480, 10240},
                                           DeclaredSizeCase{320, 240, 8192, 2049},
                                           // a side the rescaler cannot take to the declared size
                                           DeclaredSizeCase{65536, 2, 320, 240}));

// The largest pictures a stream may have open and decode: the buffers hold them whole.
TEST_F(VideoOpenTest, StreamsAtTheLargestPictureSizeDecode) {
    UseStandin();
    // The accepted side of the limits above: the first two are exactly 2^24 pixels, and 65535 x
    // 256 is 256 pixels under that with the longest side that passes.
    const struct {
        int32_t width, height;
    } sizes[] = {{4096, 4096}, {16384, 1024}, {65535, 256}};
    for (const auto& size : sizes) {
        settings.decodedWidth = uint32_t(size.width);
        settings.decodedHeight = uint32_t(size.height);
        // Needed on every pass, because the decoded size changes with each entry. The handle lives
        // inside the loop body, so one decoder is gone before the next is opened.
        Configure();
        Handle handle = CreateStream(size.width, size.height);
        ASSERT_TRUE(handle) << size.width << " x " << size.height;
        ASSERT_EQ(Feed(handle.get(), MakePacket(0, 12)), 12);
        const VideoPicture* picture = Output(handle.get());
        ASSERT_NE(picture, nullptr) << size.width << " x " << size.height;
        EXPECT_EQ(picture->width, size.width);
        EXPECT_EQ(picture->height, size.height);
    }
}

struct FrameRateCase {
    const char* name;
    double frameRate;
    int32_t duration;
};

class VideoFrameRateTest : public VideoStandinTest, public ::testing::WithParamInterface<FrameRateCase> {};

// The duration is 10000000 divided by the rate, in units of 100 ns, with the fraction cut off:
// 23.976 gives 417083.75 and so 417083. Rates below 0.01 give 400000, the duration at 25 frames a
// second. NaN does too; since it fails every ordered comparison, a check for rates that are too
// low would not catch it.
TEST_P(VideoFrameRateTest, DurationFollowsTheFrameRate) {
    UseStandin();
    settings.decodedWidth = 32;
    settings.decodedHeight = 16;
    Configure();
    Handle handle = CreateStream(32, 16, GetParam().frameRate);
    ASSERT_TRUE(handle);
    Feed(handle.get(), MakePacket(0, 12), 400000);
    const VideoPicture* picture = Output(handle.get());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->duration, GetParam().duration);
}

INSTANTIATE_TEST_SUITE_P(
    Rates, VideoFrameRateTest,
    ::testing::Values(FrameRateCase{"Rate25", 25.0, 400000}, FrameRateCase{"Rate29_97", 29.97, 333667},
                      FrameRateCase{"Rate23_976", 23.976, 417083}, FrameRateCase{"Rate15", 15.0, 666666},
                      FrameRateCase{"Rate0_01", 0.01, 1000000000}, FrameRateCase{"Zero", 0.0, 400000},
                      FrameRateCase{"Negative", -5.0, 400000}, FrameRateCase{"JustBelow0_01", 0.0099, 400000},
                      FrameRateCase{"NotANumber", std::numeric_limits<double>::quiet_NaN(), 400000}),
    [](const ::testing::TestParamInfo<FrameRateCase>& info) { return std::string(info.param.name); });

// ---- The picture after Open ----

TEST_F(VideoOpenTest, OddWidthPictureLayoutAndBlackBuffer) {
    UseStandin();
    // A picture that leaves the frame buffer as Open filled it.
    settings.decodedWidth = 175;
    settings.decodedHeight = 99;
    // The codec reports a picture but writes no pixels, so the planes checked below still hold
    // what Open put there.
    settings.writePicture = 0;
    Configure();
    Handle handle = CreateStream(175, 99);
    ASSERT_TRUE(handle);
    ASSERT_EQ(Feed(handle.get(), MakePacket(0, 12)), 12);
    const VideoPicture* picture = Output(handle.get());
    ASSERT_NE(picture, nullptr);
    // 175 x 99 is 17325, so each chroma plane starts p / 4 = 4331 bytes after the one before,
    // rounded down. The chroma stride of 87 is likewise 175 / 2 rounded down.
    const int32_t p = 175 * 99;
    EXPECT_EQ(picture->kind, 2);
    EXPECT_EQ(picture->formatCode, 1);
    EXPECT_EQ(picture->layoutCode, 2);
    EXPECT_EQ(picture->planeU, picture->planeY + p);
    EXPECT_EQ(picture->planeV, picture->planeU + p / 4);
    EXPECT_EQ(picture->planeExtra, nullptr);
    EXPECT_EQ(picture->width, 175);
    EXPECT_EQ(picture->height, 99);
    EXPECT_EQ(picture->strideY, 175);
    EXPECT_EQ(picture->strideU, 87);
    EXPECT_EQ(picture->strideV, 87);
    EXPECT_EQ(picture->pictureFlag, 1);
    const std::vector<uint8_t> luma(picture->planeY, picture->planeY + p);
    // U and V lie next to each other, so p / 2 = 8662 bytes from the start of U cover both planes.
    // Luma 0 with chroma 128 is black.
    const std::vector<uint8_t> chroma(picture->planeU, picture->planeU + p / 2);
    EXPECT_EQ(luma, std::vector<uint8_t>(p, 0));
    EXPECT_EQ(chroma, std::vector<uint8_t>(p / 2, 128));
    // The codec writes into the buffer the picture points to.
    EXPECT_EQ(Calls(videostandin::kTransform)[0].args[1], reinterpret_cast<uintptr_t>(picture->planeY));
}

// ---- Closing and destruction ----

TEST_F(VideoOpenTest, CloseOnANeverOpenedDecoderCallsNothing) {
    UseStandin();
    {
        // The inner scope runs the destructor before the log is checked, so two calls to Close and
        // the destruction must all leave the codec alone.
        RVDecoder decoder;
        decoder.Close();
        decoder.Close();
    }
    EXPECT_EQ(log.count, 0u);
}

struct FreeObservation {
    std::u16string path;
    int freeCalls = 0;
    bool loadedAtFree = false;
};

void ObserveFree(const Call& call, void* context) {
    auto* observation = static_cast<FreeObservation*>(context);
    if (call.operation != videostandin::kFree) return;
    ++observation->freeCalls;
    observation->loadedAtFree = testenv::IsLoaded(observation->path);
}

TEST_F(VideoOpenTest, InstanceIsFreedBeforeTheLibraryIsUnloaded) {
    UseStandin();
    // Declared before the handle, so it outlives the decoder even when an assertion leaves the
    // test early; the observer writes to it through a raw pointer.
    FreeObservation observation;
    observation.path = standinPath;
    settings.observer = ObserveFree;
    settings.observerContext = &observation;
    Configure();
    Handle handle = CreateStream(320, 240);
    ASSERT_TRUE(handle);
    // From here on only the decoder keeps the DLL loaded, so the reset below must both free the
    // instance and unload the library, in that order.
    DropOwnLoad();
    ASSERT_TRUE(StandinLoaded()) << "the decoder holds its own use";
    handle.reset();
    EXPECT_EQ(observation.freeCalls, 1);
    EXPECT_TRUE(observation.loadedAtFree);
    EXPECT_FALSE(StandinLoaded());
    const std::vector<Call> init = Calls(videostandin::kInit);
    const std::vector<Call> freed = Calls(videostandin::kFree);
    ASSERT_EQ(init.size(), 1u);
    ASSERT_EQ(freed.size(), 1u);
    EXPECT_NE(init[0].instance, 0u);
    EXPECT_EQ(freed[0].instance, init[0].instance);
}

// The header's coded fourcc: RV30 headers go on to the size list, RV40 and RV41 headers stop
// after Init, so that Open's outcome is Init's even when a message would fail.
HeaderFields SetUpFields(uint32_t codedFourcc) {
    HeaderFields fields = SizeListFields(2);
    fields.codedFourcc = codedFourcc;
    return fields;
}

struct FailedSetUpCase {
    const char* name;
    uint32_t codedFourcc;
    int32_t initStatus;
    // Decides whether Init hands back an instance, independently of its status. Free is expected
    // whenever an instance was stored, even if Init reported failure, and not otherwise.
    int32_t storeInstance;
    int32_t customMessageStatus;
    std::vector<uint32_t> operations;
};

class VideoFailedSetUpTest : public VideoStandinTest, public ::testing::WithParamInterface<FailedSetUpCase> {};

// After a failed open nothing may remain: the logged operations must match exactly, any Free must
// be for the instance from Init, and the library must be unloaded.
TEST_P(VideoFailedSetUpTest, FreesWhatWasCreatedAndGivesTheLibraryBack) {
    UseStandin();
    settings.initStatus = GetParam().initStatus;
    settings.storeInstance = GetParam().storeInstance;
    settings.customMessageStatus = GetParam().customMessageStatus;
    Configure();
    EXPECT_FALSE(Create(VideoFormat(fourcc::RV30, 176, 144), BuildHeader(SetUpFields(GetParam().codedFourcc))));
    std::vector<uint32_t> operations;
    for (const Call& call : AllCalls()) operations.push_back(call.operation);
    EXPECT_EQ(operations, GetParam().operations);
    const std::vector<Call> freed = Calls(videostandin::kFree);
    if (!freed.empty()) {
        EXPECT_EQ(freed[0].instance, Calls(videostandin::kInit)[0].instance);
    }
    DropOwnLoad();
    EXPECT_FALSE(StandinLoaded());
}

INSTANTIATE_TEST_SUITE_P(
    Failures, VideoFailedSetUpTest,
    ::testing::Values(
        FailedSetUpCase{"InitFailsAfterStoringAnInstance", fourcc::RV30, kFail, 1, 0,
                        {videostandin::kInit, videostandin::kFree}},
        FailedSetUpCase{"InitFailsWithoutAnInstance", fourcc::RV30, -1, 0, 0, {videostandin::kInit}},
        FailedSetUpCase{"CustomMessageFails", fourcc::RV30, 0, 1, -7,
                        {videostandin::kInit, videostandin::kCustomMessage, videostandin::kFree}},
        FailedSetUpCase{"Rv40InitFailsAfterStoringAnInstance", fourcc::RV40, kFail, 1, 0,
                        {videostandin::kInit, videostandin::kFree}},
        FailedSetUpCase{"Rv41InitFailsWithoutAnInstance", fourcc::RV41, -1, 0, 0, {videostandin::kInit}}),
    [](const ::testing::TestParamInfo<FailedSetUpCase>& info) { return std::string(info.param.name); });

// Success is judged by sign, not by equality with zero: 1, 2 and 0x7FFFFFFF, the largest positive
// status, all open the stream. The -7 given to RV40 and RV41 would fail the open if the message
// were sent.
TEST_F(VideoOpenTest, PositiveStatusesOpenTheStream) {
    const struct {
        uint32_t codedFourcc;
        int32_t initStatus;
        int32_t customMessageStatus;  // never asked for by RV40 and RV41 headers
    } cases[] = {{fourcc::RV30, 1, 2}, {fourcc::RV40, 1, -7}, {fourcc::RV41, 0x7FFFFFFF, -7}};
    UseStandin();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codedFourcc);
        settings.initStatus = c.initStatus;
        settings.customMessageStatus = c.customMessageStatus;
        Configure();
        // Without this, the message logged for the RV30 case would still be counted in the two
        // cases that expect none.
        ClearLog();
        EXPECT_TRUE(Create(VideoFormat(fourcc::RV30, 176, 144), BuildHeader(SetUpFields(c.codedFourcc))));
        EXPECT_EQ(Calls(videostandin::kCustomMessage).size(), c.codedFourcc == fourcc::RV30 ? 1u : 0u);
    }
}
