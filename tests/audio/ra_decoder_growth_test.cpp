// SPDX-License-Identifier: LGPL-2.1-or-later
// A header stream whose super-block is large: Open takes little, the assembly buffer grows with
// the rows that arrive up to two super-blocks, a growth that fails drops the packet only, and
// once the buffer is whole decoding allocates nothing more.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "tests/audio/audio_standin_fixture.h"
#include "tests/support/allocation_hook.h"

namespace op = audiostandin;

namespace {

// 64 rows of 6000 bytes: a super-block of 384,000 bytes, above what Open obtains at first.
constexpr uint16_t kRows = 64;
constexpr int32_t kFrame = 6000;
constexpr size_t kSuperBlock = size_t(kRows) * size_t(kFrame);
constexpr size_t kOpenLimit = 256 * 1024;

size_t Largest(const testalloc::Window& window) {
    size_t largest = 0;
    for (size_t i = 0; i < window.Recorded(); ++i) largest = std::max(largest, window.At(i).size);
    return largest;
}

// Row r, its sub-packets of s bytes numbered on through the super-block: each starts with its
// number (two bytes), the rest of the row is filler.
std::vector<uint8_t> Row(int r, uint16_t s) {
    std::vector<uint8_t> row = Bytes(size_t(kFrame), uint8_t(r));
    const int perRow = kFrame / s;
    for (int j = 0; j < perRow; ++j) {
        const uint16_t number = uint16_t(r * perRow + j);
        std::memcpy(&row[size_t(j) * s], &number, 2);
    }
    return row;
}

struct GrowthCase {
    const char* name;
    uint32_t fourcc;
    const char16_t* file;
    uint16_t subPacketSize;  // 0: offered as received
};

class AudioGrowthTest : public AudioStandinTest, public ::testing::WithParamInterface<GrowthCase> {
protected:
    Handle Open(const GrowthCase& c) {
        UseStandin(u"audio_standin_full.dll", c.file);
        return Create(AudioFormat(c.fourcc), GeometryHeader(kRows, kFrame, c.subPacketSize));
    }
    // The range the frames of the last super-block were read from, as one block of bytes.
    std::vector<uint8_t> OfferedRange() const {
        const std::vector<audiostandin::Call> decodes = Calls(op::kDecode);
        if (decodes.size() != kRows) return {};
        const auto* start = reinterpret_cast<const uint8_t*>(decodes[0].args[1]);
        for (size_t i = 0; i < decodes.size(); ++i) {
            if (decodes[i].args[1] != reinterpret_cast<uintptr_t>(start + i * kFrame)) return {};
        }
        return std::vector<uint8_t>(start, start + kSuperBlock);
    }
};

}  // namespace

TEST_P(AudioGrowthTest, TheBufferGrowsWithTheRowsAndThenStays) {
    const GrowthCase& c = GetParam();
    Handle handle;
    {
        const testalloc::Window window;
        handle = Open(c);
        ASSERT_TRUE(handle) << c.name;
        EXPECT_LE(Largest(window), kOpenLimit) << c.name;
    }
    std::vector<std::vector<uint8_t>> rows;
    for (int r = 0; r < kRows; ++r) rows.push_back(Row(r, c.subPacketSize != 0 ? c.subPacketSize : kFrame));
    for (int round = 0; round < 2; ++round) {
        ClearLog();
        testalloc::Window window;
        for (int r = 0; r < kRows; ++r) EXPECT_EQ(Feed(handle.get(), rows[r], 0, r == 0 ? 1u : 0u), kFrame);
        window.Close();
        // The first super-block grows the buffer a few times, never beyond two super-blocks;
        // the second one allocates nothing.
        if (round == 0) {
            EXPECT_GE(window.Count(), 1u) << c.name;
            EXPECT_LE(window.Count(), 3u) << c.name;
            EXPECT_LE(Largest(window), 2 * kSuperBlock) << c.name;
        } else {
            EXPECT_EQ(window.Count(), 0u) << c.name;
        }
        EXPECT_EQ(Drain(handle.get()).size(), size_t(kRows)) << c.name;
        const std::vector<uint8_t> range = OfferedRange();
        ASSERT_EQ(range.size(), kSuperBlock) << c.name << ": the frames do not lie one after the other";
        std::vector<uint8_t> fed;
        for (const auto& row : rows) fed.insert(fed.end(), row.begin(), row.end());
        if (c.subPacketSize == 0) {
            EXPECT_TRUE(range == fed) << c.name;
            continue;
        }
        // Every received sub-packet (the super-block taken as sub-packets of s bytes, kFrame / s
        // per row) is in the output once; the bytes the reordering does not write (a sub-packet
        // size that does not divide the frame) are zeros.
        const size_t s = c.subPacketSize;
        const size_t count = size_t(kRows) * (kFrame / s);
        std::vector<std::vector<uint8_t>> expected, got;
        for (size_t k = 0; k < count; ++k) {
            expected.emplace_back(fed.begin() + k * s, fed.begin() + (k + 1) * s);
            got.emplace_back(range.begin() + k * s, range.begin() + (k + 1) * s);
        }
        std::sort(expected.begin(), expected.end());
        std::sort(got.begin(), got.end());
        EXPECT_TRUE(got == expected) << c.name;
        EXPECT_TRUE(std::all_of(range.begin() + count * s, range.end(), [](uint8_t b) { return b == 0; })) << c.name;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, AudioGrowthTest,
                         ::testing::Values(GrowthCase{"COOK, sub-packets of 1500", fourcc::COOK, u"COOK.dll", 1500},
                                           GrowthCase{"ATRC, sub-packets of 4000", fourcc::ATRC, u"ATRC.dll", 4000},
                                           GrowthCase{"28_8, as received", fourcc::A28_8, u"28_8.dll", 0}));

// The row that first needs more than Open obtained is refused its memory: that packet is
// dropped (DecodeSample gives 0), and the stream goes on with the next super-block.
TEST_F(AudioStandinTest, AFailedGrowthDropsThePacketAndTheDecoderGoesOn) {
    UseStandin(u"audio_standin_full.dll", u"28_8.dll");
    Handle handle = Create(AudioFormat(fourcc::A28_8), GeometryHeader(kRows, kFrame, 0));
    ASSERT_TRUE(handle);
    const int fitting = int(kOpenLimit / kFrame);
    for (int r = 0; r < fitting; ++r) ASSERT_EQ(Feed(handle.get(), Row(r, kFrame), 0, r == 0 ? 1u : 0u), kFrame);
    {
        const std::vector<uint8_t> row = Row(fitting, kFrame);
        const testalloc::Window window = testalloc::Window::RefusingAll();
        EXPECT_EQ(Feed(handle.get(), row), 0);
        EXPECT_TRUE(window.Refused());
    }
    EXPECT_EQ(Output(handle.get()), nullptr);
    ClearLog();
    std::vector<uint8_t> fed;
    for (int r = 0; r < kRows; ++r) {
        const std::vector<uint8_t> row = Row(r + 100, kFrame);
        ASSERT_EQ(Feed(handle.get(), row, 0, r == 0 ? 1u : 0u), kFrame);
        fed.insert(fed.end(), row.begin(), row.end());
    }
    EXPECT_EQ(Drain(handle.get()).size(), size_t(kRows));
    const std::vector<audiostandin::Call> decodes = Calls(op::kDecode);
    ASSERT_EQ(decodes.size(), size_t(kRows));
    const auto* start = reinterpret_cast<const uint8_t*>(decodes[0].args[1]);
    EXPECT_TRUE(std::vector<uint8_t>(start, start + kSuperBlock) == fed);
}

// Where the sub-packet size does not divide the frame, the reordering leaves bytes at the end of
// the output; they are zeros even where the buffer is memory the process used before (here a
// block of the same size, filled and freed just before Open).
TEST_F(AudioStandinTest, TheBytesTheReorderingLeavesAreZerosInReusedMemory) {
    UseStandin(u"audio_standin_full.dll", u"COOK.dll");
    constexpr uint16_t kH = 4, kS = 30;
    constexpr int32_t kF = 100;  // 3 sub-packets of 30 per row: 4 x 10 bytes left at the end
    {
        const std::unique_ptr<uint8_t[]> dirty(new uint8_t[2 * kH * kF]);
        std::memset(dirty.get(), 0xAA, 2 * kH * kF);
    }
    Handle handle = Create(AudioFormat(fourcc::COOK), GeometryHeader(kH, kF, kS));
    ASSERT_TRUE(handle);
    ClearLog();
    for (int r = 0; r < kH; ++r) Feed(handle.get(), Bytes(size_t(kF), uint8_t(r + 1)), 0, r == 0 ? 1u : 0u);
    EXPECT_EQ(Drain(handle.get()).size(), size_t(kH));
    const std::vector<audiostandin::Call> decodes = Calls(op::kDecode);
    ASSERT_EQ(decodes.size(), size_t(kH));
    const std::vector<uint8_t> last = RecordOf(decodes.back());
    ASSERT_EQ(last.size(), size_t(kF));
    EXPECT_EQ(std::vector<uint8_t>(last.end() - kH * (kF - 3 * kS), last.end()), std::vector<uint8_t>(kH * (kF - 3 * kS), 0));
}
