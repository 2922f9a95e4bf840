// SPDX-License-Identifier: LGPL-2.1-or-later
// The scalar reference: the line kernel's defining examples, its strides and line ends, the
// pass order the sizes choose.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/video/rescaler/rescaler_test_support.h"
#include "video/rescaler/rescale_math.h"
#include "video/rescaler/rescale_plan.h"
#include "video/rescaler/rescale_reference.h"

namespace {

struct LineCase {
    std::vector<uint8_t> source;
    uint32_t destinationLength;
    std::vector<uint8_t> expected;
};

TEST(ResampleLine, DefiningExamples) {
    const LineCase cases[] = {
        {{0, 255}, 4, {0, 127, 255, 255}},
        {{0, 30, 60, 90}, 3, {0, 40, 90}},
        {{10, 20, 30, 40, 50, 60, 70, 80}, 4, {10, 30, 50, 80}},
        {{0, 100, 200}, 5, {0, 60, 120, 180, 200}},
        {{200, 100}, 3, {200, 133, 100}},
        {{10, 20, 30, 40}, 1, {40}},                // one output: the last sample
        {{77}, 6, {77, 77, 77, 77, 77, 77}},        // one sample repeated
        {{0, 200}, 5, {0, 80, 160, 200, 200}},      // output 3 sits on the last sample with f > 0
        {{255, 0, 255}, 3, {255, 0, 255}},          // step 0x10000: equal length, f always 0
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.source.size() << " -> " << c.destinationLength);
        std::vector<uint8_t> out(c.destinationLength, 0xEE);
        ResampleLine(out.data(), c.destinationLength, 1, c.source.data(), static_cast<uint32_t>(c.source.size()), 1);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(ResampleLine, StepsFromTheDefiningExamples) {
    EXPECT_EQ(RescaleStep(2, 4), 32768u);
    EXPECT_EQ(RescaleStep(4, 3), 87381u);
    EXPECT_EQ(RescaleStep(8, 4), 131072u);
    EXPECT_EQ(RescaleStep(3, 5), 39321u);
    EXPECT_EQ(RescaleStep(2, 3), 43690u);
    EXPECT_EQ(RescaleStep(65535, 1), 65535u << 16);  // the longest line still fits 32 bits
}

// The byte after a line is the next row or plane; it must never stand in for the neighbour.
TEST(ResampleLine, NeverUsesTheByteAfterTheLine) {
    for (const uint8_t after : {uint8_t{0}, uint8_t{255}}) {
        const uint8_t source[3] = {0, 200, after};
        uint8_t out[9];
        ResampleLine(out, 9, 1, source, 2, 1);
        for (uint8_t v : out) EXPECT_LE(v, 200);
        EXPECT_EQ(out[7], 200);  // p = 1 with f > 0: the last sample blended with itself
        EXPECT_EQ(out[8], 200);
    }
}

TEST(ResampleLine, StridesTouchOnlyTheirSamples) {
    // A column of 3 samples with pitch 4 grown to 5 samples with pitch 3.
    const uint8_t source[12] = {0, 9, 9, 9, 100, 9, 9, 9, 200, 9, 9, 9};
    std::vector<uint8_t> out(15, 0xEE);
    ResampleLine(out.data(), 5, 3, source, 3, 4);
    const std::vector<uint8_t> expected = {0,   0xEE, 0xEE, 60,  0xEE, 0xEE, 120, 0xEE,
                                           0xEE, 180, 0xEE, 0xEE, 200, 0xEE, 0xEE};
    EXPECT_EQ(out, expected);
}

TEST(ResampleLine, LinesOfLengthZeroReadAndWriteNothing) {
    uint8_t out[4] = {1, 2, 3, 4};
    ResampleLine(out, 4, 1, nullptr, 0, 1);
    ResampleLine(nullptr, 0, 1, out, 4, 1);
    ResampleRows(3, out, 4, nullptr, 0);
    ResampleColumns(4, out, 1, nullptr, 0);
    ResampleColumns(0, nullptr, 5, nullptr, 3);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 4), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST(ResampleRowsAndColumns, UnchangedLengthsAreCopied) {
    const std::vector<uint8_t> plane = NoiseBytes(12, 1);
    std::vector<uint8_t> rows(12, 0), columns(12, 0);
    ResampleRows(3, rows.data(), 4, plane.data(), 4);
    ResampleColumns(4, columns.data(), 3, plane.data(), 3);
    EXPECT_EQ(rows, plane);
    EXPECT_EQ(columns, plane);
}

TEST(RescalePlan, PassOrderFollowsTheSizes) {
    struct Case {
        uint32_t sW, sH, dW, dH;
        RescalePasses passes;
    };
    const Case cases[] = {
        {10, 10, 20, 10, RescalePasses::RowsOnly},         {10, 10, 20, 15, RescalePasses::RowsThenColumns},
        {10, 10, 20, 5, RescalePasses::RowsThenColumns},   {10, 10, 10, 20, RescalePasses::ColumnsOnly},
        {10, 10, 5, 20, RescalePasses::ColumnsThenRows},   {10, 10, 5, 10, RescalePasses::RowsOnly},
        {10, 10, 10, 5, RescalePasses::ColumnsOnly},       {10, 10, 5, 5, RescalePasses::ColumnsThenRows},
        {10, 10, 10, 10, RescalePasses::Copy},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChooseRescalePasses(c.sW, c.sH, c.dW, c.dH), c.passes)
            << c.sW << "x" << c.sH << " -> " << c.dW << "x" << c.dH;
    }
}

TEST(RescalePlan, LayoutOfPlanes) {
    PictureGeometry g{};
    ASSERT_TRUE(DescribePicture(5, 3, &g));
    EXPECT_EQ(g.planes[1].offset, 15u);
    EXPECT_EQ(g.planes[2].offset, 15u + 3u);  // W*H + (W*H)/4, past the 2x1 first chroma plane
    EXPECT_EQ(g.planes[2].width, 2u);
    EXPECT_EQ(g.planes[2].height, 1u);
    EXPECT_EQ(g.usedBytes, 20u);
    ASSERT_TRUE(DescribePackedPicture(5, 3, &g));
    EXPECT_EQ(g.planes[2].offset, 17u);
    EXPECT_TRUE(DescribePicture(65535, 1, &g));
    EXPECT_FALSE(DescribePicture(65536, 1, &g));
    EXPECT_FALSE(DescribePicture(60000, 60000, &g));  // planes past 32-bit offsets
}

}  // namespace
