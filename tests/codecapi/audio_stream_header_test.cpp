// SPDX-License-Identifier: LGPL-2.1-or-later
// The stream header reader: signature search, byte order, codec data location and the
// super-block geometry. Every configuration lies flush against an inaccessible page, so a read
// past its last byte faults.
#include <gtest/gtest.h>

#include <cstdint>

#include <cstring>
#include <limits>
#include <vector>

#include "codecapi/audio_stream_header.h"
#include "tests/audio/audio_header_builder.h"
#include "tests/support/guarded_bytes.h"

namespace {

// One buffer to search and the offset of the first signature byte in it, or -1 when the search
// must find nothing.
struct SearchCase {
    const char* name;
    std::vector<uint8_t> bytes;
    int32_t expected;
};

class FindAudioHeaderTest : public ::testing::TestWithParam<SearchCase> {};

TEST_P(FindAudioHeaderTest, FindsTheFirstWholeSignatureAtAnExaminedOffset) {
    const SearchCase& c = GetParam();
    const GuardedBytes guarded(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(FindAudioHeader(guarded.data(), int32_t(c.bytes.size())), c.expected) << c.name;
}

// The search examines offsets 0 to size - 5, one less than a three-byte signature would allow.
// With 8 bytes the last examined offset is 3, so a signature at 3 is found and one at 4 is not,
// although all its bytes are present. With 4 bytes the last offset would be -1, so nothing is
// examined.
INSTANTIATE_TEST_SUITE_P(
    Cases, FindAudioHeaderTest,
    ::testing::Values(SearchCase{"at offset 0", {0x2E, 0x72, 0x61, 0xFD, 0x00}, 0},
                      SearchCase{"four bytes: no offset is examined", {0x2E, 0x72, 0x61, 0xFD}, -1},
                      SearchCase{"two of three bytes do not count",
                                 {0x00, 0x72, 0x61, 0x2E, 0x72, 0x61, 0x00, 0x00}, 3},
                      SearchCase{"first of two signatures", {0x01, 0x2E, 0x72, 0x61, 0x2E, 0x72, 0x61, 0, 0}, 1},
                      SearchCase{"at size - 5, the last examined", {0, 0, 0, 0x2E, 0x72, 0x61, 0, 0}, 3},
                      SearchCase{"at size - 4 is not examined", {0, 0, 0, 0, 0x2E, 0x72, 0x61, 0}, -1},
                      SearchCase{"none", std::vector<uint8_t>(64, 0x2E), -1},
                      SearchCase{"empty", {}, -1}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return "Case" + std::to_string(info.index); });

// A size the host states as negative examines nothing. Near INT32_MIN, size - 5 would not be a
// 32-bit value (the sanitizer build fails on that overflow).
TEST(FindAudioHeaderSizes, NegativeSizesExamineNothing) {
    // The signature stands at offset 0, so examining even one offset would give 0 instead of -1.
    const uint8_t bytes[] = {0x2E, 0x72, 0x61, 0, 0};
    // INT32_MIN + 4 is the largest size for which size - 5 leaves the 32-bit range; INT32_MIN + 5
    // gives exactly INT32_MIN. Both sides of that edge are listed.
    for (int64_t size : {int64_t(INT32_MIN), int64_t(INT32_MIN) + 1, int64_t(INT32_MIN) + 4, int64_t(INT32_MIN) + 5,
                         int64_t(-1), int64_t(0), int64_t(4)}) {
        EXPECT_EQ(FindAudioHeader(bytes, int32_t(size)), -1) << size;
    }
}

TEST(ConvertAudioHeaderTest, ReversesExactlyTheNamedFields) {
    uint8_t copy[kAudioHeaderBytes];
    // Each byte holds its own index, so a byte that ends up in the wrong place shows where it came
    // from.
    for (int i = 0; i < kAudioHeaderBytes; ++i) copy[i] = uint8_t(i);
    ConvertAudioHeader(copy);
    uint8_t expected[kAudioHeaderBytes];
    for (int i = 0; i < kAudioHeaderBytes; ++i) expected[i] = uint8_t(i);
    // Two-byte fields: the bytes at 4 and 5 become 5, 4.
    for (int offset : {4, 16, 22, 40, 42, 44}) std::swap(expected[offset], expected[offset + 1]);
    // Four-byte fields: the bytes at 18 to 21 become 21, 20, 19, 18.
    for (int offset : {18, 24}) {
        std::swap(expected[offset], expected[offset + 3]);
        std::swap(expected[offset + 1], expected[offset + 2]);
    }
    // The whole copy is compared, so a byte changed outside the named fields fails too.
    EXPECT_EQ(0, std::memcmp(copy, expected, sizeof(copy)));
}

TEST(ParseAudioConfigTest, ReadsTheFieldsInNativeOrder) {
    AudioHeaderFields fields;
    // No field value reads the same with its bytes reversed: 0xABCD left unconverted would come
    // out as 0xCDAB. 0xABCD and 0xFEDC also have the top bit set, so reading them into a signed
    // 16-bit field would give a negative number and fail.
    fields.flavor = 0xABCD;
    fields.codedFrameSize = 0x12345678;
    fields.subPacketCount = 0xFEDC;
    fields.subPacketSize = 0x0102;
    const std::vector<uint8_t> bytes = BuildAudioHeader(fields);
    const GuardedBytes guarded(bytes.data(), bytes.size());
    const AudioConfigParse parse = ParseAudioConfig(guarded.data(), int32_t(bytes.size()));
    ASSERT_TRUE(parse.ok);
    EXPECT_EQ(parse.header.headerVersion, 5);
    EXPECT_EQ(parse.header.flavor, 0xABCD);
    EXPECT_EQ(parse.header.codedFrameSize, 0x12345678);
    EXPECT_EQ(parse.header.subPacketCount, 0xFEDC);
    EXPECT_EQ(parse.header.subPacketSize, 0x0102);
    EXPECT_EQ(parse.copy[0], 0x2E);  // the signature is copied unchanged
}

// A built header, optionally cut short, and where its codec data must be found. In cases with ok
// false the last two values are not compared.
struct LocationCase {
    const char* name;
    AudioHeaderFields fields;
    int32_t cutTo;           // -1: the whole built header, else this many bytes
    bool ok;
    uint32_t fieldOffset;    // within the configuration
    uint32_t length;
};

// The stated length is 64 bits wide so that the default -1 stays distinct from 0xFFFFFFFF, which
// one case states as a real length.
AudioHeaderFields Fields(uint16_t version, size_t prefix = 0, int64_t stated = -1, size_t dataBytes = 4,
                         uint8_t l1 = 4, uint8_t l2 = 4) {
    AudioHeaderFields fields;
    fields.version = version;
    fields.prefixBytes = prefix;
    fields.statedLength = stated;
    fields.codecData.assign(dataBytes, 0xC5);
    fields.text1Length = l1;
    fields.text2Length = l2;
    return fields;
}

class CodecDataLocationTest : public ::testing::TestWithParam<LocationCase> {};

TEST_P(CodecDataLocationTest, LocatesTheLengthFieldAndCutsTheLength) {
    const LocationCase& c = GetParam();
    std::vector<uint8_t> bytes = BuildAudioHeader(c.fields);
    // The cut comes after building, so the length field still states what the full header said. A
    // cutTo above the built size would append zeros instead of cutting.
    if (c.cutTo >= 0) bytes.resize(size_t(c.cutTo));
    const GuardedBytes guarded(bytes.data(), bytes.size());
    const AudioConfigParse parse = ParseAudioConfig(guarded.data(), int32_t(bytes.size()));
    ASSERT_EQ(parse.ok, c.ok) << c.name;
    if (!c.ok) return;
    EXPECT_EQ(parse.codecData.fieldOffset, c.fieldOffset) << c.name;
    // The codec data is not copied: the pointer leads into the caller's configuration, just behind
    // the four-byte length field, and is valid only as long as that buffer.
    EXPECT_EQ(parse.codecData.data, guarded.data() + c.fieldOffset + 4) << c.name;
    EXPECT_EQ(parse.codecData.length, c.length) << c.name;
}

// In version 4 the field offset is 61 plus both text lengths: 4 and 4 give 69, 255 and 255 give
// 571. A prefix shifts it by its own size, so 74 becomes 77 after 3 bytes. The length is the
// smaller of the stated one and what remains: 1000 with 4 bytes left gives 4, 2 with 6 left gives
// 2. The field itself must fit whole: at offset 74 it needs 78 bytes, where the length is 0, and
// 77 fail.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodecDataLocationTest,
    ::testing::Values(
        LocationCase{"version 4 with texts of 4 and 4", Fields(4), -1, true, 69, 4},
        LocationCase{"version 4 with empty texts", Fields(4, 0, -1, 4, 0, 0), -1, true, 61, 4},
        LocationCase{"version 4 with texts of 255", Fields(4, 0, -1, 4, 255, 255), -1, true, 571, 4},
        LocationCase{"version 5", Fields(5), -1, true, 74, 4},
        LocationCase{"after 3 other bytes", Fields(5, 3), -1, true, 77, 4},
        LocationCase{"stated length above what remains is cut", Fields(5, 0, 1000, 4), -1, true, 74, 4},
        LocationCase{"stated length 0xFFFFFFFF is cut", Fields(5, 0, 0xFFFFFFFF, 4), -1, true, 74, 4},
        LocationCase{"smaller stated length is used as stated", Fields(5, 0, 2, 6), -1, true, 74, 2},
        LocationCase{"version 5, field ends the configuration", Fields(5, 0, 9, 0), 78, true, 74, 0},
        LocationCase{"version 5, field cut by one byte", Fields(5, 0, 9, 0), 77, false, 0, 0},
        LocationCase{"version 4, field ends the configuration", Fields(4, 0, 9, 0), 73, true, 69, 0},
        LocationCase{"version 4, field cut by one byte", Fields(4, 0, 9, 0), 72, false, 0, 0},
        LocationCase{"version 4, second text length outside", Fields(4, 0, -1, 4, 4, 4), 61, false, 0, 0},
        LocationCase{"version 4, first text length outside", Fields(4), 56, false, 0, 0},
        LocationCase{"48 bytes from the signature, version 5", Fields(5), 48, false, 0, 0},
        LocationCase{"47 bytes from the signature", Fields(5), 47, false, 0, 0},
        LocationCase{"47 bytes after a prefix", Fields(5, 2), 49, false, 0, 0},
        LocationCase{"version 3", Fields(3), -1, false, 0, 0},
        LocationCase{"version 6", Fields(6), -1, false, 0, 0}),
    [](const ::testing::TestParamInfo<LocationCase>& info) { return "Case" + std::to_string(info.index); });

TEST(ParseAudioConfigTest, NoSignatureOrNoBytesFail) {
    const std::vector<uint8_t> bytes(100, 0);
    const GuardedBytes guarded(bytes.data(), bytes.size());
    EXPECT_FALSE(ParseAudioConfig(guarded.data(), 100).ok);
    // The stated size is positive here, so the null pointer itself has to be noticed before
    // anything is read.
    EXPECT_FALSE(ParseAudioConfig(nullptr, 100).ok);
    EXPECT_FALSE(ParseAudioConfig(guarded.data(), -5).ok);
}

TEST(BigEndianReaderTest, AReadOutsideFailsAndStaysFailed) {
    const uint8_t bytes[] = {0x12, 0x34, 0x56, 0x78, 0x9A};
    BigEndianReader reader(bytes, sizeof(bytes));
    // Offset 1 plus 4 bytes ends exactly at the fifth byte, the furthest a four-byte read may
    // reach.
    EXPECT_EQ(reader.U32(1), 0x3456789Au);
    EXPECT_EQ(reader.U16(0), 0x1234u);
    EXPECT_TRUE(reader.ok());
    EXPECT_EQ(reader.U32(2), 0u);
    EXPECT_FALSE(reader.ok());
    // Offset 0 is inside and holds 0x12, yet the result is 0 because the earlier failure sticks. A
    // caller can therefore make several reads and ask ok() once at the end.
    EXPECT_EQ(reader.U8(0), 0u);
    EXPECT_FALSE(reader.ok());
    BigEndianReader huge(bytes, sizeof(bytes));
    // Offset plus width would wrap round to 0 here and look as if it were inside. A new reader is
    // needed because the first one has already failed.
    EXPECT_EQ(huge.U8(std::numeric_limits<size_t>::max()), 0u);
    EXPECT_FALSE(huge.ok());
}

struct GeometryCase {
    uint16_t subPacketCount;
    int32_t codedFrameSize;
    bool ok;
    int32_t superBlockSize;
};

class SuperBlockSizeTest : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(SuperBlockSizeTest, RefusesNegativeOrOversizedGeometry) {
    AudioStreamHeader header{};
    header.subPacketCount = GetParam().subPacketCount;
    header.codedFrameSize = GetParam().codedFrameSize;
    // No accepted case expects -7, so a success that leaves the size unwritten is caught.
    int32_t size = -7;
    ASSERT_EQ(SuperBlockSizeOf(header, size), GetParam().ok);
    if (GetParam().ok) {
        EXPECT_EQ(size, GetParam().superBlockSize);
    }
}

// The largest accepted size is 0x3FFFFFFF. 65535 x 16384 = 1073725440 lies just below it, while
// 65535 x 32768 = 2147450880 is refused although it would still fit an int32_t. A negative frame
// size is refused even with a count of 0, where the product would be 0; a zero count or a zero
// frame size is accepted and gives 0.
INSTANTIATE_TEST_SUITE_P(Cases, SuperBlockSizeTest,
                         ::testing::Values(GeometryCase{16, 372, true, 5952}, GeometryCase{0, 372, true, 0},
                                           GeometryCase{4, 0, true, 0}, GeometryCase{1, 0x3FFFFFFF, true, 0x3FFFFFFF},
                                           GeometryCase{1, 0x40000000, false, 0},
                                           GeometryCase{65535, 16384, true, 1073725440},
                                           GeometryCase{65535, 32768, false, 0}, GeometryCase{1, -1, false, 0},
                                           GeometryCase{0, -100, false, 0},
                                           GeometryCase{2, std::numeric_limits<int32_t>::min(), false, 0}));

}  // namespace
