// SPDX-License-Identifier: LGPL-2.1-or-later
// The video library's own logic: the decoder chosen by the stream version, the extradata built
// from the init record and the size list, and the bound on the pictures written to the host.
#include <gtest/gtest.h>

#include <vector>

#include "opencodecs/video/picture_writer.h"
#include "opencodecs/video/rv40_picture_size.h"
#include "opencodecs/video/rv_stream_setup.h"

namespace opencodecs {
namespace {

// Checks the set-up, size-reading and picture-writing code by direct calls on hand-made values,
// with no library loaded and no decoder opened. Record supplies an init record from which an
// RvStreamSetup is built; a test may then hand it a size list before reading the extradata and the
// largest picture area, and that area is the bound PictureFits takes. For the RealVideo 4.0 size
// reader, SliceHeader and Bits write headers bit by bit, which go to Rv40FirstSliceSize together
// with a segment table. The tests share no state, so their order does not matter.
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

TEST(RvStreamSetup, TheVersionsTopBitsChooseTheDecoder) {
    // Only the top four bits count: 0x20001000 and 0x20200002 both give RV20, and 0x4FFFFFFF is
    // still RV40. Top digits 0, 5 and 15 have no decoder.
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
    // The two words differ in all but one byte position, so swapped words or a wrong byte order
    // would show in the comparison.
    const RvStreamSetup setup(Record(0x30202002, 176, 144, 0x10A30001));
    ASSERT_EQ(setup.ExtradataSize(), 8u);
    const std::vector<uint8_t> bytes(setup.Extradata(), setup.Extradata() + 8);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{0x10, 0xA3, 0x00, 0x01, 0x30, 0x20, 0x20, 0x02}));
    EXPECT_EQ(setup.CodedWidth(), 176);
    EXPECT_EQ(setup.CodedHeight(), 144);
    EXPECT_EQ(setup.LargestPicturePixels(), 176u * 144u);
}

TEST(RvStreamSetup, TheSizeListFollowsAsQuarterSizes) {
    RvStreamSetup setup(Record(0x30202002, 176, 144));
    // The first pair is not stored, so four pairs add three: 8 + 2 * 3 = 14 bytes. A side is kept
    // as a quarter in one byte, 88 / 4 = 22 and 1020 / 4 = 255, the most a byte holds. The largest
    // picture is chosen by area: 352 x 288 wins over the wider 1020 x 4.
    const uint32_t sizes[] = {176, 144, 88, 72, 352, 288, 1020, 4};
    ASSERT_TRUE(setup.TakeSizeList(4, sizes));
    ASSERT_EQ(setup.ExtradataSize(), 14u);
    const std::vector<uint8_t> tail(setup.Extradata() + 8, setup.Extradata() + 14);
    EXPECT_EQ(tail, (std::vector<uint8_t>{22, 18, 88, 72, 255, 1}));
    EXPECT_EQ(setup.LargestPicturePixels(), 352u * 288u);
}

TEST(RvStreamSetup, RefusesSizeListsTheHeaderCannotCarry) {
    // Eight pairs are the most accepted and give 8 + 2 * 7 = 22 bytes; a single pair is accepted
    // but adds nothing. 90 has no whole quarter, and 1024 / 4 = 256 does not fit a byte.
    const uint32_t eight[16] = {176, 144, 88, 72, 88, 72, 88, 72, 88, 72, 88, 72, 88, 72, 88, 72};
    const uint32_t notQuarter[] = {176, 144, 90, 72};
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
        RvStreamSetup setup(Record(0x20200002));
        EXPECT_EQ(setup.TakeSizeList(c.pairs, c.sizes), c.accepted) << c.name;
        // A refused list must leave the extradata at the eight bytes built from the record.
        const size_t expected = c.accepted ? 8u + 2 * (c.pairs - 1) : 8u;
        EXPECT_EQ(setup.ExtradataSize(), expected) << c.name;
    }
}

// The first pair counts towards the bound as well: it is what the plug-in was told.
TEST(RvStreamSetup, TheLargestAnnouncedPictureBoundsThePictures) {
    // The record's own 88 x 72 is smaller than the first pair, so the expected bound of 25344
    // pixels can come only from that pair, although the extradata leaves it out.
    RvStreamSetup setup(Record(0x20200002, 88, 72));
    const uint32_t sizes[] = {176, 144, 44, 36};
    ASSERT_TRUE(setup.TakeSizeList(2, sizes));
    EXPECT_EQ(setup.LargestPicturePixels(), 176u * 144u);
    EXPECT_TRUE(PictureFits(176, 144, setup.LargestPicturePixels()));
    // The bound is on the area, not on the sides, so the turned picture fits as well.
    EXPECT_TRUE(PictureFits(144, 176, setup.LargestPicturePixels()));
    EXPECT_FALSE(PictureFits(180, 144, setup.LargestPicturePixels()));
    EXPECT_FALSE(PictureFits(176, 148, setup.LargestPicturePixels()));
    EXPECT_FALSE(PictureFits(0, 16, setup.LargestPicturePixels()));
    // Sixteen pixels are far below the bound, so the area alone does not decide.
    EXPECT_FALSE(PictureFits(16, 1, setup.LargestPicturePixels()));
    // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits and would then pass as a tiny picture.
    EXPECT_FALSE(PictureFits(65536, 65536, setup.LargestPicturePixels()));
}

TEST(PictureWriter, WritesTheTightFourTwoZeroLayout) {
    // 6 x 4 with padded rows: chroma 3 x 2.
    const int width = 6, height = 4;
    // Rows carry two bytes of padding: strides 8 and 5 for widths 6 and 3. The three planes get
    // separate value ranges, so a byte in the output tells its plane and position; 6 and 7, the
    // padding of the first luma row, must not appear.
    std::vector<uint8_t> y(8 * height), u(5 * 2), v(5 * 2);
    for (size_t i = 0; i < y.size(); ++i) y[i] = uint8_t(i);
    for (size_t i = 0; i < u.size(); ++i) u[i] = uint8_t(100 + i);
    for (size_t i = 0; i < v.size(); ++i) v[i] = uint8_t(200 + i);
    const DecodedPlanes planes = {{y.data(), u.data(), v.data()}, {8, 5, 5}, width, height};
    std::vector<uint8_t> out(2 * width * height, 0xEE);
    WritePicture(planes, out.data());
    const std::vector<uint8_t> expected = {
        0,   1,   2,   3,   4,   5,   8,   9,   10,  11,  12,  13,  16, 17, 18, 19, 20, 21, 24, 25, 26, 27, 28, 29,
        100, 101, 102, 105, 106, 107,  // U at 24
        200, 201, 202, 205, 206, 207,  // V at 24 + 24 / 4
    };
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + expected.size()), expected);
    // The picture takes 24 + 6 + 6 = 36 of the 48 bytes; the last 12 must keep their fill.
    for (size_t i = expected.size(); i < out.size(); ++i) EXPECT_EQ(out[i], 0xEE) << i;
}

// Bits written most significant first, as the slice header carries them.
class Bits {
public:
    Bits& Put(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            // A zero byte is opened only when the previous one is full, so unused low bits of the
            // last byte stay 0. Put(5, 3) on an empty object sets 0x80 and 0x20, giving 0xA0.
            if (used_ % 8 == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() |= uint8_t(0x80 >> (used_ % 8));
            ++used_;
        }
        return *this;
    }
    std::vector<uint8_t> Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    int used_ = 0;
};

// A RealVideo 4.0 slice header up to its size fields: 0, type, quantiser 12, 00, code set 1,
// a bit not read, time stamp 0x155.
Bits SliceHeader(uint32_t type) {
    Bits bits;
    // These fields take 26 bits, so what a caller appends starts two bits into the fourth byte.
    // With type 0 the first byte is 0 00 01100, or 0x0C.
    bits.Put(0, 1).Put(type, 2).Put(12, 5).Put(0, 2).Put(1, 2).Put(1, 1).Put(0x155, 13);
    return bits;
}

TEST(Rv40PictureSize, ReadsTheFirstSlicesSizeAsTheDecoderDoes) {
    // Explicit sizes are sums of bytes in quarters: 0xFF + 0x10 = 271, times 4 is 1084. The cut
    // header ends three padding bits after its 0xFF, too few for the byte that must follow. The
    // two headers with wrong bits are at least as long as the accepted 40-bit ones, so they are
    // refused for their content, not their length.
    const struct {
        const char* name;
        std::vector<uint8_t> header;
        CodedPictureSize expected;
    } cases[] = {
        {"key picture, standard sizes", SliceHeader(0).Put(3, 3).Put(3, 3).Put(0, 8).Bytes(), {true, false, 320, 240}},
        {"type 1 is a key picture too", SliceHeader(1).Put(6, 3).Put(5, 3).Put(0, 8).Bytes(), {true, false, 704, 480}},
        {"P at its reference's size", SliceHeader(2).Put(1, 1).Put(0, 8).Bytes(), {true, true, 0, 0}},
        {"B with a size of its own", SliceHeader(3).Put(0, 1).Put(0, 3).Put(2, 3).Put(0, 8).Bytes(),
         {true, false, 160, 144}},
        {"height codes 6 and 7 take one more bit",
         SliceHeader(0).Put(1, 3).Put(6, 3).Put(1, 1).Put(0, 8).Bytes(), {true, false, 172, 360}},
        {"height code 7 then 0: 576", SliceHeader(0).Put(1, 3).Put(7, 3).Put(0, 1).Put(0, 8).Bytes(),
         {true, false, 172, 576}},
        {"explicit sizes continue while a byte is 0xFF",
         SliceHeader(0).Put(7, 3).Put(0xFF, 8).Put(0x10, 8).Put(7, 3).Put(1, 1).Put(0x5A, 8).Put(0, 8).Bytes(),
         {true, false, 1084, 360}},
        {"cut inside an explicit size", SliceHeader(0).Put(7, 3).Put(0xFF, 8).Bytes(), {false, false, 0, 0}},
        {"first bit set", Bits().Put(1, 1).Put(0, 31).Put(0, 16).Bytes(), {false, false, 0, 0}},
        {"reserved bits set", Bits().Put(0, 8).Put(3, 2).Put(0, 30).Bytes(), {false, false, 0, 0}},
        {"no bytes", {}, {false, false, 0, 0}},
    };
    // A first word of 1 and an offset of 0 put the slice at the start of the payload.
    const uint8_t table[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    for (const auto& c : cases) {
        const CodedPictureSize size = Rv40FirstSliceSize(table, 1, c.header.data(), uint32_t(c.header.size()));
        EXPECT_EQ(size.known, c.expected.known) << c.name;
        // When no size is known, the other fields are left unchecked.
        if (!c.expected.known) continue;
        EXPECT_EQ(size.sameAsReference, c.expected.sameAsReference) << c.name;
        EXPECT_EQ(size.width, c.expected.width) << c.name;
        EXPECT_EQ(size.height, c.expected.height) << c.name;
    }
}

// The first slice starts where the table's first entry says: little-endian after a word of 1,
// big-endian otherwise; an offset at or past the payload's end gives no size.
TEST(Rv40PictureSize, TheFirstSliceStartsAtTheTablesOffset) {
    // The filler's top bit is set, which no accepted header has, so reading from offset 0 instead
    // of 5 would give no size.
    std::vector<uint8_t> payload(5, 0xEE);
    const std::vector<uint8_t> header = SliceHeader(0).Put(4, 3).Put(4, 3).Put(0, 8).Bytes();
    payload.insert(payload.end(), header.begin(), header.end());
    const uint8_t little[8] = {1, 0, 0, 0, 5, 0, 0, 0};
    const uint8_t big[8] = {0, 0, 0, 0, 0, 0, 0, 5};
    // The payload is 5 + 5 = 10 bytes, so this offset of 10 is the first one outside it.
    const uint8_t past[8] = {1, 0, 0, 0, uint8_t(payload.size()), 0, 0, 0};
    const uint32_t length = uint32_t(payload.size());
    const CodedPictureSize fromLittle = Rv40FirstSliceSize(little, 1, payload.data(), length);
    EXPECT_TRUE(fromLittle.known);
    EXPECT_EQ(fromLittle.width, 352u);
    EXPECT_EQ(fromLittle.height, 288u);
    EXPECT_EQ(Rv40FirstSliceSize(big, 1, payload.data(), length).width, 352u);
    EXPECT_FALSE(Rv40FirstSliceSize(past, 1, payload.data(), length).known);
    EXPECT_FALSE(Rv40FirstSliceSize(nullptr, 1, payload.data(), length).known);
}

}  // namespace
}  // namespace opencodecs
