// SPDX-License-Identifier: LGPL-2.1-or-later
// The shipped rescaler at every kernel level against the scalar reference, and the defining
// picture examples on every path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "tests/video/rescaler/rescaler_test_support.h"
#include "video/rescaler/picture_rescaler.h"
#include "video/rescaler/rescale_math.h"
#include "video/rescaler/rescale_plan.h"
#include "video/rescaler/rescale_reference.h"

namespace {

class RescalerPaths : public ::testing::TestWithParam<RescalePath> {
protected:
    void SetUp() override {
        if (!SelectPath(GetParam())) GTEST_SKIP() << "this processor cannot run " << PathName(GetParam());
    }
    void TearDown() override { SetRescaleLevel(SupportedRescaleLevel()); }

    bool Rescale(const uint8_t* source, uint32_t sW, uint32_t sH, uint8_t* destination, uint32_t dW, uint32_t dH) {
        if (GetParam() == RescalePath::Reference) return RescalePictureReference(source, sW, sH, destination, dW, dH);
        return rescaler_.RescalePicture(source, sW, sH, destination, dW, dH);
    }

    PictureRescaler rescaler_;
};

class FastPaths : public RescalerPaths {};

std::vector<uint8_t> Plane(const std::vector<uint8_t>& picture, const PlaneGeometry& plane) {
    return std::vector<uint8_t>(picture.begin() + plane.offset,
                                picture.begin() + plane.offset + size_t{plane.width} * plane.height);
}

TEST_P(RescalerPaths, GrowsTwoByTwoRowsFirst) {
    // Luma rows 0 255 / 255 0, chroma planes of one sample each.
    const std::vector<uint8_t> source = {0, 255, 255, 0, 40, 210};
    std::vector<uint8_t> out(24, 0xEE);
    ASSERT_TRUE(Rescale(source.data(), 2, 2, out.data(), 4, 4));
    const std::vector<uint8_t> luma = {0, 127, 255, 255, 127, 127, 127, 127, 255, 127, 0, 0, 255, 127, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 16), luma);
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 16, out.begin() + 20), std::vector<uint8_t>(4, 40));
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 20, out.begin() + 24), std::vector<uint8_t>(4, 210));
}

TEST_P(RescalerPaths, GrowsFourByTwoColumnsOnly) {
    // Luma rows 10 20 30 40 / 50 60 70 80; chroma planes 2 x 1 at offsets 8 and 10.
    const std::vector<uint8_t> source = {10, 20, 30, 40, 50, 60, 70, 80, 1, 2, 3, 4};
    std::vector<uint8_t> out(24, 0xEE);
    ASSERT_TRUE(Rescale(source.data(), 4, 2, out.data(), 4, 4));
    const std::vector<uint8_t> expected = {10, 20, 30, 40, 30, 40, 50, 60, 50, 60, 70, 80, 50, 60, 70, 80,
                                           1,  2,  1,  2,  3,  4,  3,  4};
    EXPECT_EQ(out, expected);
}

// Both dimensions change: the passes run in the planned order (rows first when the width grows,
// else columns first), each rounding to 8 bits. The expected pictures hold the planned order's
// bytes, and each luma plane differs from the other order's in at least one sample; bytes of no
// plane keep the canvas 0xA5.
TEST_P(RescalerPaths, TwoPassesInThePlannedOrder) {
    const struct {
        uint32_t sW, sH, dW, dH;
        std::vector<uint8_t> source, expected;
    } cases[] = {
        // width grows, height grows: rows first
        {3, 2, 4, 3, {7, 32, 30, 18, 97, 123, 15, 237},
         {7, 26, 31, 30, 14, 60, 84, 92, 18, 77, 110, 123, 15, 15, 165, 237, 237}},
        // width grows, height shrinks: rows first
        {3, 4, 5, 3, {167, 225, 100, 119, 150, 255, 2, 43, 234, 142, 208, 42, 130, 161, 117, 147, 15},
         {167, 202, 200, 125, 100, 80, 101, 141, 221, 248, 142, 182, 175, 75, 42, 161, 161, 165, 15, 15}},
        // width shrinks, height grows: columns first
        {4, 3, 3, 5, {35, 55, 205, 55, 148, 197, 34, 8, 0, 109, 107, 26, 240, 192, 203, 214, 37},
         {35, 105, 55, 103, 127, 27, 118, 136, 12, 30, 115, 22, 0, 108, 26, 192, 192, 165, 37, 37}},
        // both shrink: columns first
        {4, 4, 3, 3,
         {202, 215, 108, 0, 138, 155, 10, 107, 95, 201, 51, 21, 74, 109, 226, 132, 4, 168, 151, 197, 37, 38, 46, 106},
         {202, 179, 0, 124, 121, 78, 74, 148, 132, 197, 165, 106}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.sW << "x" << c.sH << " -> " << c.dW << "x" << c.dH);
        std::vector<uint8_t> out(c.expected.size(), 0xA5);
        ASSERT_TRUE(Rescale(c.source.data(), c.sW, c.sH, out.data(), c.dW, c.dH));
        EXPECT_EQ(out, c.expected);
    }
}

TEST_P(RescalerPaths, ConstantPlanesStayConstant) {
    const struct {
        uint32_t sW, sH, dW, dH;
    } sizes[] = {{2, 2, 4, 4},       {5, 3, 17, 29},    {176, 144, 352, 288}, {352, 288, 176, 144},
                 {175, 99, 320, 240}, {320, 240, 175, 99}, {2, 3, 64, 48},    {64, 48, 3, 2},
                 {33, 21, 100, 21},  {100, 40, 37, 40}};
    const uint8_t values[][3] = {{17, 200, 255}, {0, 255, 128}};
    for (const auto& s : sizes) {
        for (const auto& v : values) {
            SCOPED_TRACE(::testing::Message() << s.sW << "x" << s.sH << " -> " << s.dW << "x" << s.dH);
            PictureGeometry from{}, to{};
            ASSERT_TRUE(DescribePicture(s.sW, s.sH, &from));
            ASSERT_TRUE(DescribePicture(s.dW, s.dH, &to));
            std::vector<uint8_t> source(from.usedBytes, 0);
            for (int k = 0; k < 3; ++k) {
                std::memset(source.data() + from.planes[k].offset, v[k],
                            size_t{from.planes[k].width} * from.planes[k].height);
            }
            std::vector<uint8_t> out(to.usedBytes, 0);
            ASSERT_TRUE(Rescale(source.data(), s.sW, s.sH, out.data(), s.dW, s.dH));
            for (int k = 0; k < 3; ++k) {
                const std::vector<uint8_t> plane = Plane(out, to.planes[k]);
                EXPECT_EQ(plane, std::vector<uint8_t>(plane.size(), v[k])) << "plane " << k;
            }
        }
    }
}

TEST_P(RescalerPaths, WidthsThreeTwentyToThreeTwentyOneCopyChroma) {
    PictureGeometry from{}, to{};
    ASSERT_TRUE(DescribePicture(320, 240, &from));
    ASSERT_TRUE(DescribePicture(321, 240, &to));
    const std::vector<uint8_t> source = NoiseBytes(from.usedBytes, 7);
    std::vector<uint8_t> out(to.usedBytes, 0);
    ASSERT_TRUE(Rescale(source.data(), 320, 240, out.data(), 321, 240));
    EXPECT_EQ(Plane(out, to.planes[1]), Plane(source, from.planes[1]));
    EXPECT_EQ(Plane(out, to.planes[2]), Plane(source, from.planes[2]));
    // Luma is resampled: row 0 keeps its first and last samples and changes in between.
    EXPECT_EQ(out[0], source[0]);
    EXPECT_EQ(out[320], source[319]);
    EXPECT_NE(std::vector<uint8_t>(out.begin(), out.begin() + 320),
              std::vector<uint8_t>(source.begin(), source.begin() + 320));
}

TEST_P(RescalerPaths, RefusesSizesBeyondTheLayout) {
    const struct {
        uint32_t sW, sH, dW, dH;
    } sizes[] = {{65536, 1, 2, 2}, {2, 2, 1, 65536}, {60000, 60000, 2, 2}, {2, 2, 65535, 65535}};
    uint8_t source[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    for (const auto& s : sizes) {
        GuardedBuffer out(8, 0x3C);
        EXPECT_FALSE(Rescale(source, s.sW, s.sH, out.data(), s.dW, s.dH));
        EXPECT_TRUE(std::all_of(out.data(), out.data() + 8, [](uint8_t b) { return b == 0x3C; }));
        EXPECT_TRUE(out.GuardsHold(0x3C));
    }
}

struct SizeCase {
    uint32_t sW, sH, dW, dH;
};

std::vector<SizeCase> SizeTable() {
    std::vector<SizeCase> cases = {
        // tiny, odd, even, equal; chroma of length 0 on either side
        {1, 1, 1, 1}, {7, 5, 7, 5}, {1, 1, 2, 2}, {1, 1, 5, 3}, {2, 2, 1, 1}, {3, 3, 1, 1}, {1, 1, 3, 3},
        {2, 3, 3, 2}, {3, 5, 7, 2}, {1, 9, 1, 4}, {9, 1, 4, 1}, {100, 1, 200, 1}, {1, 100, 1, 50},
        // sizes of 0 on one side: nothing to read or nothing to write
        {0, 0, 16, 16}, {16, 16, 0, 0}, {0, 10, 10, 10}, {10, 0, 10, 10}, {10, 10, 10, 0},
        // around the vector widths (16 and 32 samples)
        {15, 15, 16, 16}, {16, 16, 15, 17}, {16, 16, 17, 15}, {31, 33, 32, 32}, {32, 32, 33, 31},
        {33, 9, 48, 9}, {48, 20, 31, 41}, {47, 47, 65, 63}, {17, 9, 33, 18},
        // blends of rows one sample short of a vector, and heights alone changing
        {15, 9, 15, 20}, {7, 5, 15, 11}, {31, 9, 31, 20}, {37, 40, 37, 30}, {37, 30, 37, 40},
        // exact 2x and 2:1, and their near misses
        {31, 7, 62, 14}, {32, 8, 64, 16}, {33, 33, 66, 66}, {64, 64, 128, 128}, {64, 32, 32, 16},
        {66, 66, 33, 33}, {65, 33, 32, 16}, {128, 64, 64, 32}, {31, 7, 63, 15},
        // strong growth and shrink (positions on the last sample with f > 0; short blocks)
        {10, 37, 37, 10}, {3, 2, 64, 48}, {100, 30, 30, 100}, {200, 10, 7, 3}, {250, 40, 19, 90},
        // chroma equal while luma changes
        {320, 240, 321, 240}, {321, 241, 320, 240}, {320, 240, 320, 241}, {321, 240, 320, 241},
        // the ordinary picture sizes
        {176, 144, 352, 288}, {352, 288, 176, 144}, {175, 99, 320, 240}, {320, 240, 175, 99},
        {640, 480, 320, 240}, {352, 288, 720, 576}, {1280, 720, 1920, 1080}, {1920, 1080, 1280, 720},
        // long lines
        {4100, 2, 70, 3}, {70, 3, 4100, 2}, {2, 1, 65535, 1}, {65535, 1, 3, 2},
    };
    uint32_t state = 99;
    const auto next = [&state](uint32_t limit) {
        state = state * 1664525u + 1013904223u;
        return 1 + (state >> 8) % limit;
    };
    for (int i = 0; i < 40; ++i) cases.push_back({next(90), next(90), next(90), next(90)});
    return cases;
}

// Each picture is compared with the reference on exact-size buffers. The source lies flush
// against its trailing guard, and its guard and the bytes between its planes are run once
// with 0x00 and once with 0xFF: the same result both times shows they were not used. The
// destination's guards and the bytes that belong to no plane must keep their fill.
TEST_P(FastPaths, MatchReferenceByteForByte) {
    PictureRescaler shared;  // one rescaler through all sizes: its kept tables must follow
    for (const SizeCase& c : SizeTable()) {
        SCOPED_TRACE(::testing::Message() << c.sW << "x" << c.sH << " -> " << c.dW << "x" << c.dH);
        PictureGeometry from{}, to{};
        ASSERT_TRUE(DescribePicture(c.sW, c.sH, &from));
        ASSERT_TRUE(DescribePicture(c.dW, c.dH, &to));
        const std::vector<uint8_t> mask = PlaneMask(c.sW, c.sH);
        const std::vector<uint8_t> picture = NoiseBytes(from.usedBytes, c.sW * 7919 + c.sH * 31 + c.dW);

        const uint8_t kCanvas = 0xA5;
        std::vector<uint8_t> expected(to.usedBytes, kCanvas);
        ASSERT_TRUE(RescalePictureReference(picture.data(), c.sW, c.sH, expected.data(), c.dW, c.dH));

        for (const uint8_t outside : {uint8_t{0x00}, uint8_t{0xFF}}) {
            GuardedBuffer source(from.usedBytes, outside);
            for (size_t i = 0; i < from.usedBytes; ++i) source.data()[i] = mask[i] ? picture[i] : outside;
            GuardedBuffer out(to.usedBytes, kCanvas);
            PictureRescaler fresh;
            PictureRescaler& rescaler = outside == 0 ? fresh : shared;
            ASSERT_TRUE(rescaler.RescalePicture(source.data(), c.sW, c.sH, out.data(), c.dW, c.dH));
            ASSERT_TRUE(to.usedBytes == 0 || std::memcmp(out.data(), expected.data(), to.usedBytes) == 0) << "outside bytes " << int{outside};
            ASSERT_TRUE(out.GuardsHold(kCanvas));
        }
    }
}

// The decoder's step: the decoded picture at the start of a frame buffer just long enough for
// both pictures, a spare buffer of the same length. The first 3 x dW x dH / 2 bytes must be the
// reference picture's planes with spare's bytes between and behind them (and 128 in a plane no
// source sample defines, whether made in the frame or through spare); the rest of the frame,
// spare's guards and the frame's guards keep their bytes. Pictures scaled in proportion (as a
// stream's announced sizes are) must be made in the frame itself, leaving spare untouched.
TEST_P(FastPaths, InPlaceMatchesReferenceByteForByte) {
    PictureRescaler rescaler;
    std::vector<SizeCase> cases = SizeTable();
    // The order is kept from one pair to the next: the same source to a new destination (grown,
    // then shrunk) needs an order of its own.
    const SizeCase proportional[] = {{176, 144, 352, 288}, {176, 144, 88, 72}, {352, 288, 176, 144},
                                     {640, 480, 1280, 720}, {1280, 720, 1920, 1080}, {1920, 1080, 1280, 720},
                                     {640, 480, 320, 240}, {175, 99, 320, 240}, {320, 240, 175, 99},
                                     {88, 72, 44, 36}};
    // Sources with a side of 1 (no chroma samples): in the frame, and through spare.
    const SizeCase sideOfOne[] = {{1, 30, 20, 5}, {100, 1, 30, 10}, {9, 1, 2, 40}};
    cases.insert(cases.end(), std::begin(sideOfOne), std::end(sideOfOne));
    cases.insert(cases.end(), std::begin(proportional), std::end(proportional));
    for (size_t n = 0; n < cases.size(); ++n) {
        const SizeCase& c = cases[n];
        SCOPED_TRACE(::testing::Message() << c.sW << "x" << c.sH << " -> " << c.dW << "x" << c.dH);
        PictureGeometry from{}, to{};
        ASSERT_TRUE(DescribePicture(c.sW, c.sH, &from));
        ASSERT_TRUE(DescribePicture(c.dW, c.dH, &to));
        const size_t pictureBytes = size_t{c.dW} * c.dH * 3 / 2;
        const size_t frameBytes = std::max<size_t>(from.usedBytes, pictureBytes);
        const std::vector<uint8_t> decoded = NoiseBytes(frameBytes, c.sW * 131 + c.dH);
        const std::vector<uint8_t> spareBytes = NoiseBytes(frameBytes, c.dW * 17 + c.sH);
        std::vector<uint8_t> expected(spareBytes.begin(), spareBytes.begin() + pictureBytes);
        ASSERT_TRUE(RescalePictureReference(decoded.data(), c.sW, c.sH, expected.data(), c.dW, c.dH));
        // A plane that no source sample defines (the chroma of a side of 1) is black, not spare's.
        for (int k = 1; k < 3; ++k) {
            if (from.planes[k].width != 0 && from.planes[k].height != 0) continue;
            std::fill_n(expected.begin() + to.planes[k].offset, size_t{to.planes[k].width} * to.planes[k].height, 128);
        }

        GuardedBuffer frame(frameBytes, 0x5C);
        GuardedBuffer spare(frameBytes, 0x5C);
        std::copy(decoded.begin(), decoded.end(), frame.data());
        std::copy(spareBytes.begin(), spareBytes.end(), spare.data());
        ASSERT_TRUE(rescaler.RescaleInPlace(frame.data(), spare.data(), frameBytes, c.sW, c.sH, c.dW, c.dH));
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), frame.data()));
        ASSERT_TRUE(std::equal(decoded.begin() + pictureBytes, decoded.end(), frame.data() + pictureBytes));
        ASSERT_TRUE(frame.GuardsHold(0x5C));
        ASSERT_TRUE(spare.GuardsHold(0x5C));
        if (n >= cases.size() - std::size(proportional)) {
            EXPECT_TRUE(std::equal(spareBytes.begin(), spareBytes.end(), spare.data())) << "made through spare";
        }
    }
    GuardedBuffer frame(16, 0), spare(16, 0);
    EXPECT_FALSE(rescaler.RescaleInPlace(frame.data(), spare.data(), 16, 4, 4, 8, 8)) << "frame too short";
    EXPECT_TRUE(frame.GuardsHold(0));
}

// Every sample pair at a spread of fractions: the 16-bit lane arithmetic is exact. The rows are
// taken from a strip of rows by position: row 2n + 1 blends rows 2n and 2n + 1 of the source
// (every pair), with its own weight; row 2n copies a row (weight 0) and reads nothing after it.
TEST_P(FastPaths, BlendRowsMatchesTheKernelForEverySamplePair) {
    std::vector<uint32_t> fractions = {1, 2, 255, 256, 0x7FFF, 0x8000, 0x8001, 0xFF00, 0xFFFE, 0xFFFF};
    const std::vector<uint8_t> noise = NoiseBytes(80, 5);
    for (size_t i = 0; i + 1 < noise.size(); i += 2) fractions.push_back(1 + (noise[i] << 8 | noise[i + 1]) % 0xFFFF);
    const uint32_t rowCount = static_cast<uint32_t>(2 * fractions.size());
    const uint32_t width = 65536;
    // Source rows 0 (every a) and 1 (every b); the copied rows take row 1, the last one, which
    // lies flush against the guard.
    GuardedBuffer source(2 * size_t{width}, 0x77);
    for (uint32_t i = 0; i < width; ++i) {
        source.data()[i] = static_cast<uint8_t>(i);
        source.data()[width + i] = static_cast<uint8_t>(i >> 8);
    }
    std::vector<uint16_t> position(rowCount), fraction(rowCount);
    for (uint32_t r = 0; r < rowCount; ++r) {
        position[r] = r % 2 == 0 ? 1 : 0;
        fraction[r] = static_cast<uint16_t>(r % 2 == 0 ? 0 : fractions[r / 2]);
    }
    // Destination rows farther apart than the source rows: each pitch steps its own rows.
    const uint32_t outPitch = width + 32;
    GuardedBuffer out(size_t{rowCount} * outPitch, 0x33);
    const RescaleKernels kernels = ActiveRescaleKernels();
    kernels.blendRows({out.data(), outPitch, source.data(), width, rowCount}, width, position.data(), fraction.data());
    ASSERT_TRUE(out.GuardsHold(0x33));
    for (uint32_t r = 0; r < rowCount; ++r) {
        const uint8_t* row = out.data() + size_t{r} * outPitch;
        for (uint32_t i = 0; i < width; ++i) {
            const uint8_t a = static_cast<uint8_t>(i), b = static_cast<uint8_t>(i >> 8);
            const uint8_t expected = fraction[r] == 0 ? b : InterpolateSample(a, b, fraction[r]);
            ASSERT_EQ(row[i], expected) << "row " << r << " a " << int{a} << " b " << int{b} << " f " << fraction[r];
        }
    }
}

const auto kAllPaths = ::testing::Values(RescalePath::Reference, RescalePath::FastC, RescalePath::FastSse2,
                                         RescalePath::FastSsse3, RescalePath::FastAvx2);
const auto kFastPaths =
    ::testing::Values(RescalePath::FastC, RescalePath::FastSse2, RescalePath::FastSsse3, RescalePath::FastAvx2);
std::string ParamName(const ::testing::TestParamInfo<RescalePath>& info) { return PathName(info.param); }

INSTANTIATE_TEST_SUITE_P(Paths, RescalerPaths, kAllPaths, ParamName);
INSTANTIATE_TEST_SUITE_P(Paths, FastPaths, kFastPaths, ParamName);

}  // namespace
