// The video library's own logic: the decoder chosen by the stream version, the extradata built
// from the init record and the size list, and the bound on the pictures written to the host.
#include <gtest/gtest.h>

#include <vector>

#include "opencodecs/video/picture_writer.h"
#include "opencodecs/video/rv_stream_setup.h"

namespace opencodecs {
namespace {

// Fields not set here stay value-initialised. The default coded size, 176 x 144, equals the first
// pair of the size lists in most tests below.
VideoInitRecord Record(uint32_t version, uint16_t width = 176, uint16_t height = 144, uint32_t subFormat = 0x10080000) {
    VideoInitRecord record{};
    record.recordType = kVideoInitRecordType;
    record.codedWidth = width;
    record.codedHeight = height;
    record.subFormat = subFormat;
    record.outputType = kVideoInitOutputType;
    record.version = version;
    return record;
}

// Only the top four bits count: 0x40000000 and 0x4FFFFFFF both give RV40, while the neighbouring
// 0x50000000 gives no decoder, just as a top digit of 0 or 15 does.
TEST(RvStreamSetup, TheVersionsTopBitsChooseTheDecoder) {
    const struct {
        uint32_t version;
        AVCodecID decoder;
    } cases[] = {
        {0x00000000, AV_CODEC_ID_NONE}, {0x10003000, AV_CODEC_ID_RV10}, {0x10000000, AV_CODEC_ID_RV10},
        {0x20001000, AV_CODEC_ID_RV20}, {0x20200002, AV_CODEC_ID_RV20}, {0x30202002, AV_CODEC_ID_RV30},
        {0x40000000, AV_CODEC_ID_RV40}, {0x4FFFFFFF, AV_CODEC_ID_RV40}, {0x50000000, AV_CODEC_ID_NONE},
        {0xF0000000, AV_CODEC_ID_NONE},
    };
    for (const auto& c : cases) EXPECT_EQ(RvDecoderFor(c.version), c.decoder) << std::hex << c.version;
}

TEST(RvStreamSetup, ExtradataIsSubFormatAndVersionBigEndian) {
    const RvStreamSetup setup(Record(0x30202002, 176, 144, 0x10A30001));
    // Fatal on a mismatch, because the next line copies eight bytes through the bare pointer.
    ASSERT_EQ(setup.ExtradataSize(), 8u);
    const std::vector<uint8_t> bytes(setup.Extradata(), setup.Extradata() + 8);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x10, 0xA3, 0x00, 0x01, 0x30, 0x20, 0x20, 0x02}));
    EXPECT_EQ(setup.CodedWidth(), 176);
    EXPECT_EQ(setup.CodedHeight(), 144);
    // With no size list taken, the coded size alone sets the bound.
    EXPECT_EQ(setup.LargestPicturePixels(), 176u * 144u);
}

TEST(RvStreamSetup, TheSizeListFollowsAsQuarterSizes) {
    RvStreamSetup setup(Record(0x30202002, 176, 144));
    // The first pair is left out of the extradata; the other three take one byte per dimension, so
    // 8 + 2 * 3 = 14 bytes. 1020 / 4 = 255 is the most a byte holds, and 4 / 4 = 1.
    const uint32_t sizes[] = {176, 144, 88, 72, 352, 288, 1020, 4};
    ASSERT_TRUE(setup.TakeSizeList(4, sizes));
    ASSERT_EQ(setup.ExtradataSize(), 14u);
    const std::vector<uint8_t> tail(setup.Extradata() + 8, setup.Extradata() + 14);
    EXPECT_EQ(tail, (std::vector<uint8_t>{22, 18, 88, 72, 255, 1}));
    // Largest means by area: 352 x 288 is 101376 pixels, while the wider 1020 x 4 has only 4080.
    EXPECT_EQ(setup.LargestPicturePixels(), 352u * 288u);
}

TEST(RvStreamSetup, RefusesSizeListsTheHeaderCannotCarry) {
    // Sixteen values make eight pairs. The nine-pair case passes this same array, so the count has
    // to be refused before a ninth pair is read.
    const uint32_t eight[16] = {176, 144, 88, 72, 88, 72, 88, 72, 88, 72, 88, 72, 88, 72, 88, 72};
    const uint32_t notQuarter[] = {176, 144, 90, 72};
    // 1024 / 4 = 256 no longer fits in a byte.
    const uint32_t tooLarge[] = {176, 144, 1024, 72};
    const struct {
        const char* name;
        uint32_t pairs;
        const uint32_t* sizes;
        bool accepted;
    } cases[] = {
        {"no pairs", 0, eight, false},     {"nine pairs", 9, eight, false},
        {"eight pairs", 8, eight, true},   {"one pair", 1, eight, true},
        {"no array", 2, nullptr, false},   {"not a multiple of 4", 2, notQuarter, false},
        {"above 1020", 2, tooLarge, false},
    };
    for (const auto& c : cases) {
        // A fresh setup for each case, so that no earlier list affects the size checked.
        RvStreamSetup setup(Record(0x20200002));
        EXPECT_EQ(setup.TakeSizeList(c.pairs, c.sizes), c.accepted) << c.name;
        // Eight pairs give 8 + 2 * 7 = 22 bytes. A single pair adds nothing, and a refused list
        // must leave the eight bytes as they were.
        const size_t expected = c.accepted ? 8u + 2 * (c.pairs - 1) : 8u;
        EXPECT_EQ(setup.ExtradataSize(), expected) << c.name;
    }
}

// The first pair counts towards the bound as well: it is what the plug-in was told.
TEST(RvStreamSetup, TheLargestAnnouncedPictureBoundsThePictures) {
    // Coded smaller than the first pair, so the bound of 25344 pixels can come only from that
    // pair.
    RvStreamSetup setup(Record(0x20200002, 88, 72));
    const uint32_t sizes[] = {176, 144, 44, 36};
    ASSERT_TRUE(setup.TakeSizeList(2, sizes));
    EXPECT_EQ(setup.LargestPicturePixels(), 176u * 144u);
    EXPECT_TRUE(PictureFits(176, 144, setup.LargestPicturePixels()));
    // Swapped sides pass because the bound is on the area, not on width and height separately.
    EXPECT_TRUE(PictureFits(144, 176, setup.LargestPicturePixels()));
    EXPECT_FALSE(PictureFits(180, 144, setup.LargestPicturePixels()));
    EXPECT_FALSE(PictureFits(176, 148, setup.LargestPicturePixels()));
    EXPECT_FALSE(PictureFits(0, 16, setup.LargestPicturePixels()));
    // Far below the bound in area, so it is the height of 1 that gets it refused.
    EXPECT_FALSE(PictureFits(16, 1, setup.LargestPicturePixels()));
    // In 32 bits this product wraps to 0, which would look smaller than the bound.
    EXPECT_FALSE(PictureFits(65536, 65536, setup.LargestPicturePixels()));
}

TEST(PictureWriter, WritesTheTightFourTwoZeroLayout) {
    // 6 x 4 with padded rows: chroma 3 x 2.
    const int width = 6, height = 4;
    // Rows are 8 and 5 bytes apart but only 6 and 3 wide, so copied padding would show up as 6, 7
    // or 103, 104 in the output.
    std::vector<uint8_t> y(8 * height), u(5 * 2), v(5 * 2);
    for (size_t i = 0; i < y.size(); ++i) y[i] = uint8_t(i);
    for (size_t i = 0; i < u.size(); ++i) u[i] = uint8_t(100 + i);
    for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(200 + i);
    const DecodedPlanes planes = {{y.data(), u.data(), v.data()}, {8, 5, 5}, width, height};
    // 48 bytes for a picture of 6 * 4 * 3 / 2 = 36. The last 12 keep 0xEE, a value none of the
    // planes contains, unless the writer runs past its end.
    std::vector<uint8_t> out(2 * width * height, 0xEE);
    WritePicture(planes, out.data());
    const std::vector<uint8_t> expected = {
        0,   1,   2,   3,   4,   5,   8,   9,   10,  11,  12,  13,  16, 17, 18, 19, 20, 21, 24, 25, 26, 27, 28, 29,
        100, 101, 102, 105, 106, 107,  // U at 24
        200, 201, 202, 205, 206, 207,  // V at 24 + 24 / 4
    };
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + expected.size()), expected);
    for (size_t i = expected.size(); i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << i;
}

}  // namespace
}  // namespace opencodecs
