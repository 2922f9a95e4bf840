// SPDX-License-Identifier: LGPL-2.1-or-later
// The pure header logic: byte-order conversion, the size list and the library file names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fourcc.h"
#include "tests/video/video_standin_fixture.h"
#include "video/video_library_names.h"
#include "video/video_stream_header.h"

// Feeds hand-made input to the header and name functions and compares the results with literal
// values. The conversion test works on raw bytes, while the parsing tests let BuildHeader write
// the fields and then read them back. The size list and the library names run as parameterised
// suites, where a row holds both the input and the expected outcome, so a new case needs only a
// new row.
TEST(ConvertVideoHeaderTest, ReversesExactlyTheBigEndianFields) {
    uint8_t copy[48];
    // Each byte starts as its own index, so the expected table shows where every output byte came
    // from: 3, 2, 1, 0 is a reversed 32-bit field, 13, 12 a reversed 16-bit one, and 4 to 11 and
    // 34 to 47 stay in place.
    for (int i = 0; i < 48; ++i) copy[i] = uint8_t(i);
    ConvertVideoHeader(copy);
    const uint8_t expected[48] = {3,  2,  1,  0,  4,  5,  6,  7,  8,  9,  10, 11, 13, 12, 15, 14,
                                  17, 16, 21, 20, 19, 18, 25, 24, 23, 22, 29, 28, 27, 26, 33, 32,
                                  31, 30, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47};
    EXPECT_EQ(std::vector<uint8_t>(copy, copy + 48), std::vector<uint8_t>(expected, expected + 48));
}

TEST(VideoStreamHeaderTest, ReadsTheFieldsOfABigEndianHeader) {
    HeaderFields fields;
    fields.codedFourcc = fourcc::RV30;
    fields.codedWidth = 0x1234;
    fields.codedHeight = 0x0567;
    fields.subFormat = 0x10070089;
    fields.version = 0x30202002;
    // 34 bytes end exactly behind the version field, so the header has no size list bytes at all.
    const std::vector<uint8_t> bytes = BuildHeader(fields, 34);
    const VideoStreamHeader header = ReadVideoStreamHeader(MakeVideoHeaderCopy(bytes.data(), 34));
    EXPECT_EQ(header.codedFourcc, fourcc::RV30);
    EXPECT_EQ(header.codedWidth, 0x1234);
    EXPECT_EQ(header.codedHeight, 0x0567);
    EXPECT_EQ(header.subFormat, 0x10070089u);
    EXPECT_EQ(header.version, 0x30202002u);
    // Bits 16 to 18 of 0x10070089 hold 7, and the count is one more because the coded size is the
    // first pair.
    EXPECT_EQ(SizeListPairCount(header.subFormat), 8u);
    EXPECT_EQ(SizeListPairCount(0x10F8FFFF), 1u);  // only bits 16 to 18 count
}

// The extra bytes land at header offset 34, two for each pair after the first, in units of four
// pixels: 88, 72 stands for 352 x 288.
struct AnnouncedCase {
    const char* name;
    size_t headerSize;
    uint32_t pairCount;
    uint8_t extra[14];
    std::vector<uint32_t> sizes;  // expected width, height of each announced pair
};

class AnnouncedSizesTest : public ::testing::TestWithParam<AnnouncedCase> {};

TEST_P(AnnouncedSizesTest, CodedSizeThenTheListPairs) {
    HeaderFields fields;
    fields.codedWidth = 176;
    fields.codedHeight = 144;
    // The field stores the pairs beyond the coded size, so a pairCount of 3 is written as 2.
    fields.subFormat = (GetParam().pairCount - 1) << 16;
    for (int i = 0; i < 14; ++i) fields.extraSizes[i] = GetParam().extra[i];
    const std::vector<uint8_t> bytes = BuildHeader(fields, GetParam().headerSize);
    const AnnouncedSizes announced = FindAnnouncedSizes(bytes.data(), int32_t(bytes.size()));
    // The sizes lie flat as width, height, width, height, hence two values for each pair. An empty
    // expectation therefore demands a pairCount of 0.
    EXPECT_EQ(std::vector<uint32_t>(announced.sizes, announced.sizes + 2 * announced.pairCount), GetParam().sizes);
}

// The 200, 200 of the first row is present in the header but must be ignored, as the count covers
// the coded size alone. 255 gives 1020, which no longer fits in a byte.
INSTANTIATE_TEST_SUITE_P(
    Headers, AnnouncedSizesTest,
    ::testing::Values(
        AnnouncedCase{"CodedSizeOnly", 48, 1, {200, 200}, {176, 144}},
        AnnouncedCase{"ListPairs", 48, 3, {88, 72, 255, 1}, {176, 144, 352, 288, 1020, 4}},
        // pair 2's height lies past a 35-byte header: it is sent as 0
        AnnouncedCase{"PairCutByTheHeaderEnd", 35, 2, {255, 255}, {176, 144, 1020, 0}},
        // bytes past n pairs are not part of the list
        AnnouncedCase{"BytesPastTheList", 48, 2, {10, 10, 255, 255}, {176, 144, 40, 40}},
        // a header too short to open a stream announces nothing
        AnnouncedCase{"HeaderTooShort", 33, 1, {}, {}}),
    [](const ::testing::TestParamInfo<AnnouncedCase>& info) { return std::string(info.param.name); });

struct NamesCase {
    uint32_t fourcc;
    std::u16string preferred;
    std::u16string legacy;
};

class VideoLibraryNamesTest : public ::testing::TestWithParam<NamesCase> {};

TEST_P(VideoLibraryNamesTest, PreferredAndLegacyName) {
    const VideoLibraryNames names = VideoLibraryNamesFor(GetParam().fourcc);
    EXPECT_EQ(std::u16string(names.preferred), GetParam().preferred);
    EXPECT_EQ(std::u16string(names.legacy), GetParam().legacy);
}

// Neither name identifies a fourcc by itself: RV30 and RV40 share the preferred name, RV40 and
// RV41 the legacy one.
INSTANTIATE_TEST_SUITE_P(Fourccs, VideoLibraryNamesTest,
                         ::testing::Values(NamesCase{fourcc::RV10, u"drvc.dll", u"drv13260.dll"},
                                           NamesCase{fourcc::RV20, u"drv2.dll", u"drv23260.dll"},
                                           NamesCase{fourcc::RV30, u"drvc.dll", u"drv33260.dll"},
                                           NamesCase{fourcc::RV40, u"drvc.dll", u"drv43260.dll"},
                                           NamesCase{fourcc::RV41, u"drvi.dll", u"drv43260.dll"},
                                           // an audio fourcc on a video stream still gets names
                                           NamesCase{fourcc::COOK, u"drvc.dll", u"drvO3260.dll"}));
