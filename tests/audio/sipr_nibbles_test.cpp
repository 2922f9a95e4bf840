// SPDX-License-Identifier: LGPL-2.1-or-later
// The SIPR nibble-block swaps: fixed cases from the block table, and over a table of sizes the
// shipped path against the unit-by-unit reference and the block order written out by hand.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "audio/sipr_nibbles.h"
#include "audio/sipr_reference.h"
#include "tests/audio/audio_orders.h"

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
    // b = 2: every block is one byte, and the output is the block order itself.
    std::vector<uint8_t> data(96);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
    ReorderSiprNibbles(data.data(), 96);
    for (size_t i = 0; i < data.size(); ++i) EXPECT_EQ(data[i], kSiprBlockOrder[i]) << "byte " << i;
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
    // 100 bytes: b = 2, so the first 96 bytes are the blocks, in the block order, and the last
    // 4 bytes are not moved.
    std::vector<uint8_t> data(100);
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i);
    ReorderSiprNibbles(data.data(), 100);
    for (size_t i = 0; i < 96; ++i) EXPECT_EQ(data[i], kSiprBlockOrder[i]) << "byte " << i;
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 96, data.end()), (std::vector<uint8_t>{96, 97, 98, 99}));
}

TEST(SiprNibblesTest, BelowFortyEightBytesNothingMoves) {
    std::vector<uint8_t> data = Counting(47);
    ReorderSiprNibbles(data.data(), 47);
    EXPECT_EQ(data, Counting(47));
    ReorderSiprNibbles(nullptr, 0);
}

uint8_t Unit(const std::vector<uint8_t>& bytes, size_t m) { return SiprUnitAt(bytes.data(), m); }

// Every unit of output block x is the same unit of received block kSiprBlockOrder[x]; the units
// behind block 95 and the bytes behind the super-block are as received.
void ExpectBlockOrder(const std::vector<uint8_t>& received, const std::vector<uint8_t>& output, int32_t size) {
    const size_t b = size_t(2 * size / 96);
    for (size_t x = 0; x < 96; ++x)
        for (size_t i = 0; i < b; ++i)
            ASSERT_EQ(Unit(output, x * b + i), Unit(received, kSiprBlockOrder[x] * b + i))
                << "block " << x << " unit " << i;
    for (size_t m = 96 * b; m < 2 * received.size(); ++m) ASSERT_EQ(Unit(output, m), Unit(received, m)) << "unit " << m;
}

class SiprPathTest : public ::testing::TestWithParam<int32_t> {};

TEST_P(SiprPathTest, MatchesTheUnitReferenceAndTheBlockOrderAndUndoesItself) {
    const int32_t size = GetParam();
    // One guard byte behind catches a write past the super-block.
    std::vector<uint8_t> fast = Counting(size_t(size) + 1, uint8_t(size));
    std::vector<uint8_t> reference = fast;
    const std::vector<uint8_t> original = fast;
    ReorderSiprNibbles(fast.data(), size);
    ReorderSiprNibblesByUnit(reference.data(), size);
    EXPECT_EQ(fast, reference);
    ExpectBlockOrder(original, fast, size);
    EXPECT_EQ(fast.back(), original.back());
    // The pairs are disjoint, so the pass is its own inverse.
    ReorderSiprNibbles(fast.data(), size);
    EXPECT_EQ(fast, original);
}

// b from 1 to 80: 16-byte windows for b up to 31 (the byte paths near the end of the
// super-block), half-byte shifts in longer blocks for odd b from 33, whole bytes for even b.
INSTANTIATE_TEST_SUITE_P(Sizes, SiprPathTest,
                         ::testing::Values(48, 49, 95, 96, 97, 100, 144, 192, 240, 912, 1000, 1392, 1440, 1488,
                                           1536, 1584, 1776, 3024, 3120, 3840, 3841));

}  // namespace
