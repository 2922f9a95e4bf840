// The SIPR nibble-block swaps: fixed cases from the block table, and the byte path against the
// unit-by-unit reference over a table of sizes.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/sipr_nibbles.h"

namespace {

std::vector<uint8_t> Counting(size_t count, uint8_t seed = 0) {
    std::vector<uint8_t> bytes(count);
    uint32_t x = 0x9E3779B9u ^ seed;
    for (size_t i = 0; i < count; ++i) {
        x = x * 1664525u + 1013904223u;
        bytes[i] = uint8_t(x >> 24);
    }
    return bytes;
}

TEST(SiprNibblesTest, NinetySixBytesSwapWholeBytes) {
    std::vector<uint8_t> data(96);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
    ReorderSiprNibbles(data.data(), 96);
    const struct {
        size_t at;
        uint8_t value;
    } expected[] = {{0, 63}, {63, 0}, {1, 22}, {22, 1}, {3, 90}, {90, 3}, {77, 80}, {80, 77},
                    {55, 95}, {95, 55}, {4, 4}, {6, 6}, {11, 11}, {60, 60}};
    for (const auto& e : expected) EXPECT_EQ(data[e.at], e.value) << "byte " << e.at;
}

TEST(SiprNibblesTest, FortyEightBytesSwapSingleUnits) {
    // b = 1: pair (0, 63) swaps the low half of byte 0 with the high half of byte 31.
    std::vector<uint8_t> data(48, 0);
    data[0] = 0xA1;
    data[31] = 0x5B;
    ReorderSiprNibbles(data.data(), 48);
    EXPECT_EQ(data[0] & 0x0F, 0x5);
    EXPECT_EQ(data[31] >> 4, 0x1);
}

TEST(SiprNibblesTest, BytesBehindTheLastBlockStay) {
    // 100 bytes: b = 2, the last 4 bytes are not moved, the first 96 as for 96.
    std::vector<uint8_t> data = Counting(100);
    std::vector<uint8_t> first96(data.begin(), data.begin() + 96);
    ReorderSiprNibbles(data.data(), 100);
    ReorderSiprNibbles(first96.data(), 96);
    EXPECT_EQ(std::vector<uint8_t>(data.begin(), data.begin() + 96), first96);
    const std::vector<uint8_t> original = Counting(100);
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 96, data.end()),
              std::vector<uint8_t>(original.begin() + 96, original.end()));
}

TEST(SiprNibblesTest, BelowFortyEightBytesNothingMoves) {
    std::vector<uint8_t> data = Counting(47);
    ReorderSiprNibbles(data.data(), 47);
    EXPECT_EQ(data, Counting(47));
    ReorderSiprNibbles(nullptr, 0);
}

class SiprPathTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(SiprPathTest, BytePathMatchesTheUnitReferenceAndUndoesItself) {
    const int32_t size = GetParam();
    // One guard byte behind catches a write past the super-block.
    std::vector<uint8_t> fast = Counting(size_t(size) + 1, uint8_t(size));
    std::vector<uint8_t> reference = fast;
    const std::vector<uint8_t> original = fast;
    ReorderSiprNibbles(fast.data(), size);
    ReorderSiprNibblesByUnit(reference.data(), size);
    EXPECT_EQ(fast, reference);
    EXPECT_EQ(fast.back(), original.back());
    // The pairs are disjoint, so the pass is its own inverse.
    ReorderSiprNibbles(fast.data(), size);
    EXPECT_EQ(fast, original);
}

INSTANTIATE_TEST_SUITE_P(Sizes, SiprPathTest, ::testing::Values(48, 49, 95, 96, 97, 100, 144, 192, 240, 1000, 3840, 3841));

}  // namespace
