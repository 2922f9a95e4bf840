// SPDX-License-Identifier: LGPL-2.1-or-later
// The checked big-endian writer: fields land in network order where they fit, and a write that
// does not fit touches nothing and fails for good.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "common/big_endian.h"

namespace {

TEST(BigEndianWriterTest, WritesWhatTheReaderReadsBack) {
    uint8_t bytes[7] = {};
    BigEndianWriter writer(bytes, sizeof(bytes));
    writer.U32(3, 0x89ABCDEFu);
    writer.U16(1, 0x1234u);
    ASSERT_TRUE(writer.Ok());
    const std::vector<uint8_t> expected = {0x00, 0x12, 0x34, 0x89, 0xAB, 0xCD, 0xEF};
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + sizeof(bytes)), expected);
    BigEndianReader reader(bytes, sizeof(bytes));
    EXPECT_EQ(reader.U32(3), 0x89ABCDEFu);
    EXPECT_EQ(reader.U16(1), 0x1234u);
}

struct OutsideCase {
    const char* name;
    size_t offset;
    bool wide;
};

class BigEndianWriterOutsideTest : public ::testing::TestWithParam<OutsideCase> {};

TEST_P(BigEndianWriterOutsideTest, WritesNothingAndStaysFailed) {
    uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    const std::vector<uint8_t> before(bytes, bytes + sizeof(bytes));
    BigEndianWriter writer(bytes, 5);  // the sixth byte lies past the range
    if (GetParam().wide) {
        writer.U32(GetParam().offset, 0xFFFFFFFFu);
    } else {
        writer.U16(GetParam().offset, 0xFFFFu);
    }
    EXPECT_FALSE(writer.Ok());
    writer.U16(0, 0xFFFFu);  // a later write that fits stays refused
    EXPECT_FALSE(writer.Ok());
    EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + sizeof(bytes)), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, BigEndianWriterOutsideTest,
                         ::testing::Values(OutsideCase{"U32AcrossTheEnd", 2, true},
                                           OutsideCase{"U16AcrossTheEnd", 4, false},
                                           OutsideCase{"U16AtTheEnd", 5, false},
                                           OutsideCase{"HugeOffset", std::numeric_limits<size_t>::max(), true}),
                         [](const ::testing::TestParamInfo<OutsideCase>& info) { return info.param.name; });

TEST(BigEndianWriterTest, NoBufferRefusesEveryWrite) {
    BigEndianWriter writer(nullptr, 8);
    writer.U16(0, 1);
    EXPECT_FALSE(writer.Ok());
}

}  // namespace
