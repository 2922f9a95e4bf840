// SPDX-License-Identifier: LGPL-2.1-or-later
// The COOK / ATRC sub-packet reordering: received sub-packet k is filled with the value k, and
// each case names which received sub-packet every output place must hold.
#include <gtest/gtest.h>

#include <vector>

#include "audio/subpacket_deinterleave.h"
#include "tests/audio/audio_orders.h"

namespace {

constexpr uint8_t kUnwritten = 0xEE;

struct DeinterleaveCase {
    const char* name;
    int32_t h;
    int32_t codedFrameSize;
    int32_t s;
    std::vector<int> expected;  // received sub-packet per output place; -1: place not written
};

class DeinterleaveTest : public ::testing::TestWithParam<DeinterleaveCase> {};

TEST_P(DeinterleaveTest, PlacesEverySubPacket) {
    const DeinterleaveCase& c = GetParam();
    const size_t superBlock = size_t(c.h) * size_t(c.codedFrameSize);
    std::vector<uint8_t> in(superBlock);
    const int32_t n = c.s > 0 ? c.codedFrameSize / c.s : 0;
    for (size_t i = 0; i < superBlock; ++i) in[i] = kUnwritten - 1;
    for (int32_t k = 0; n > 0 && k < c.h * n; ++k)
        for (int32_t b = 0; b < c.s; ++b) in[size_t(k) * c.s + b] = uint8_t(k);
    // One guard byte behind the output area catches a write past it.
    std::vector<uint8_t> out(superBlock + 1, kUnwritten);
    DeinterleaveSubPackets(in.data(), out.data(), c.h, c.codedFrameSize, c.s);

    const size_t unit = c.s > 0 ? size_t(c.s) : 1;
    for (size_t place = 0; place < c.expected.size(); ++place) {
        for (size_t b = 0; b < unit; ++b) {
            const int expected = c.expected[place] < 0 ? kUnwritten : c.expected[place];
            ASSERT_EQ(out[place * unit + b], expected) << c.name << ": place " << place << " byte " << b;
        }
    }
    EXPECT_EQ(out[superBlock], kUnwritten) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DeinterleaveTest,
    ::testing::Values(
        DeinterleaveCase{"four rows of two", 4, 100, 50, {0, 4, 2, 6, 1, 5, 3, 7}},
        DeinterleaveCase{"three rows of one", 3, 60, 60, {0, 2, 1}},
        DeinterleaveCase{"five rows of one", 5, 8, 8, {0, 2, 4, 1, 3}},
        DeinterleaveCase{"one row", 1, 30, 10, {0, 1, 2}},
        DeinterleaveCase{"two rows of three", 2, 9, 3, {0, 3, 1, 4, 2, 5}},
        // 10 / 4 = 2 sub-packets per row: the last h x 2 bytes of the output are not written.
        DeinterleaveCase{"remainder left alone", 2, 10, 4, {0, 2, 1, 3, -1}},
        DeinterleaveCase{"sub-packet larger than the frame", 2, 10, 11, {-1}},
        DeinterleaveCase{"sub-packet size 0", 2, 10, 0, std::vector<int>(20, -1)}),
    [](const ::testing::TestParamInfo<DeinterleaveCase>& info) { return "Case" + std::to_string(info.index); });

TEST(DeinterleaveTest, CookGeometryIsAPermutation) {
    // 16 rows of 372 bytes in sub-packets of 93: every output place gets exactly one sub-packet,
    // in the order written out in audio_orders.h.
    const int32_t h = 16, frame = 372, s = 93, n = frame / s;
    std::vector<uint8_t> in(size_t(h) * frame), out(in.size(), kUnwritten);
    for (int32_t k = 0; k < h * n; ++k)
        for (int32_t b = 0; b < s; ++b) in[size_t(k) * s + b] = uint8_t(k);
    DeinterleaveSubPackets(in.data(), out.data(), h, frame, s);
    std::vector<int> seen(size_t(h * n), 0);
    for (int32_t place = 0; place < h * n; ++place) {
        const uint8_t k = out[size_t(place) * s];
        ASSERT_LT(k, h * n);
        ++seen[k];
        EXPECT_EQ(k, kCook16By4Order[place]) << "place " << place;
        for (int32_t b = 1; b < s; ++b) ASSERT_EQ(out[size_t(place) * s + b], k) << "place " << place;
    }
    for (int count : seen) EXPECT_EQ(count, 1);
}

}  // namespace
