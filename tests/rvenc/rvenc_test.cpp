// SPDX-License-Identifier: LGPL-2.1-or-later
// The parts of rvenc whose faults a decoded stream would not show: the plan of picture types
// and order, the size escape past the standard sizes, the codes as the decoder builds them,
// the command line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/rvenc/bit_writer.h"
#include "tools/rvenc/code_books.h"
#include "tools/rvenc/frame_plan.h"
#include "tools/rvenc/intra4x4_prediction.h"
#include "tools/rvenc/macroblock_coder.h"
#include "tools/rvenc/options.h"
#include "tools/rvenc/slice_header.h"

namespace {

using rvenc::PictureType;

std::string Bits(const rvenc::BitWriter& w) {
    std::string s;
    for (size_t i = 0; i < w.BitCount(); ++i) s += (w.Bytes()[i / 8] >> (7 - i % 8)) & 1 ? '1' : '0';
    return s;
}

std::string Plan(int frames, int gop, int bframes, const std::vector<rvenc::SizeChange>& changes) {
    std::string s;
    for (const rvenc::PlannedPicture& p : rvenc::PlanPictures(frames, gop, bframes, 320, 240, changes)) {
        s += p.type == PictureType::I ? 'I' : p.type == PictureType::P ? 'P' : 'B';
        s += std::to_string(p.display);
        if (p.width != 320) s += "@" + std::to_string(p.width);
        s += ' ';
    }
    return s;
}

TEST(RvencPlan, DecodeOrderKeyPicturesAndSizeChanges) {
    struct Case {
        int frames, gop, bframes;
        std::vector<rvenc::SizeChange> changes;
        const char* expected;
    } cases[] = {
        {5, 30, 0, {}, "I0 P1 P2 P3 P4 "},
        // B pictures follow the reference after them; the last picture is never a B.
        {6, 30, 2, {}, "I0 P3 B1 B2 P5 B4 "},
        // A key picture every 3; no B picture reaches across one.
        {7, 3, 2, {}, "I0 P2 B1 I3 P5 B4 I6 "},
        // A size change starts with a key picture at the new size, and back.
        {6, 30, 1, {{2, 160, 120}, {4, 320, 240}}, "I0 P1 I2@160 P3@160 I4 P5 "},
    };
    for (const Case& c : cases) EXPECT_EQ(Plan(c.frames, c.gop, c.bframes, c.changes), c.expected);
}

TEST(RvencBits, InterleavedGolombAsTheDecoderReadsIt) {
    const struct {
        int value;
        bool isSigned;
        const char* bits;
    } cases[] = {{0, false, "1"}, {1, false, "001"}, {2, false, "011"}, {3, false, "00001"}, {6, false, "01011"},
                 {1, true, "001"}, {-1, true, "011"}, {2, true, "00001"}, {-2, true, "00011"}};
    for (const auto& c : cases) {
        rvenc::BitWriter w;
        if (c.isSigned)
            w.PutSignedGolomb(c.value);
        else
            w.PutUnsignedGolomb(uint32_t(c.value));
        EXPECT_EQ(Bits(w), c.bits) << c.value;
    }
}

TEST(RvencBits, DimensionsByIndexExtraBitAndEscape) {
    const struct {
        int value;
        bool height;
        const char* bits;
    } cases[] = {
        {160, false, "000"},
        {704, false, "110"},
        {360, true, "1101"},                          // index 6, second choice
        {576, true, "1110"},                          // index 7, first choice
        {200, false, "11100110010"},                  // escape, 50
        {152, true, "111100100110"},                  // escape: index 7, then 1, 38
        {1020, false, "1111111111100000000"},         // 255 continues: 0xFF then 0
        {1280, false, "1111111111101000001"},         // 0xFF, 65
    };
    for (const auto& c : cases) {
        rvenc::BitWriter w;
        rvenc::WriteDimension(w, c.value, c.height);
        EXPECT_EQ(Bits(w), c.bits) << c.value;
    }
}

TEST(RvencCodes, CanonicalShortestFirstAndListOrder) {
    // Lengths 2, 1, 3, 3, 0: the 1-bit code is 0, then 10, 110, 111; the last has none.
    const uint8_t lengths[] = {2, 1, 3, 3, 0};
    const rvenc::CodeBook book = rvenc::CodeBook::Canonical(lengths, 5);
    EXPECT_EQ(book[1].bits, 0u);
    EXPECT_EQ(book[0].bits, 2u);
    EXPECT_EQ(book[2].bits, 6u);
    EXPECT_EQ(book[3].bits, 7u);
    EXPECT_FALSE(book.Has(4));
    // Values: symbol i stands for values[i].
    const uint8_t values[] = {0x33, 0x01, 0x10, 0x11, 0x02};
    const rvenc::CodeBook byValue = rvenc::CodeBook::Canonical(lengths, 5, values);
    EXPECT_EQ(byValue[0x33].bits, 2u);
    EXPECT_EQ(byValue[0x01].length, 1);
    // {symbol, length} in list order: 7 gets 0, 3 gets 10, 5 gets 11.
    const uint8_t pairs[][2] = {{7, 1}, {3, 2}, {5, 2}};
    const rvenc::CodeBook listed = rvenc::CodeBook::InListOrder(pairs, 3);
    EXPECT_EQ(listed[7].bits, 0u);
    EXPECT_EQ(listed[3].bits, 2u);
    EXPECT_EQ(listed[5].bits, 3u);
}

// A 4x4 intra block predicts from what the decoder has decoded only: a mode rvenc may choose
// gives the same block whatever lies where a neighbour is missing (the decoder reads that
// memory too, and it holds something else there).
TEST(RvencIntra4x4, UsableModesReadOnlyDecodedSamples) {
    constexpr int kStride = 12, kAt = 4 * kStride + 4;  // the block at (4, 4)
    for (int edges = 0; edges < 16; ++edges) {
        rvenc::BlockEdges e;
        e.up = edges & 1;
        e.left = edges & 2;
        e.down = edges & 4;
        e.right = edges & 8;
        const auto decoded = [&](int x, int y) {
            if (y == 3 && x == 3) return e.up && e.left;
            if (y == 3) return x < 8 ? e.up : e.up && e.right;
            return y < 8 ? e.left : e.left && e.down;
        };
        for (int mode = 0; mode < rvenc::kIntra4x4Modes; ++mode) {
            if (!rvenc::UsableMode(mode, e)) continue;
            uint8_t blocks[2][kStride * kStride];
            for (int fill = 0; fill < 2; ++fill) {
                for (int i = 0; i < kStride * kStride; ++i) {
                    const int x = i % kStride, y = i / kStride;
                    const bool neighbour = (y == 3 && x >= 3) || (x == 3 && y > 3);
                    blocks[fill][i] = neighbour && decoded(x, y) ? uint8_t(37 * x + 11 * y) : uint8_t(fill ? 255 : 0);
                }
                rvenc::Predict4x4(mode, e, blocks[fill] + kAt, kStride);
            }
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    EXPECT_EQ(blocks[0][kAt + y * kStride + x], blocks[1][kAt + y * kStride + x])
                        << "mode " << mode << ", edges " << edges << ", at " << x << "," << y;
        }
    }
}

// Direct macroblocks between two references: the 4.0 decoder's weights from the slice times
// (13 bits of milliseconds), checked on one pair of samples. rvenc's streams cannot show a
// wrong weight: rvenc then finds direct mode poor and does not use it.
TEST(RvencDirect, ReferencesMixedAsTheDecoderWeighsThem) {
    const struct {
        bool rv40;
        int past, current, future;
        int mixed;  // of 100 before and 200 after
    } cases[] = {
        {true, 0, 40, 80, 150},      // half way: the plain average
        {true, 0, 40, 120, 133},     // a third of the way: 10922 and 5461 of 16384
        {true, 0, 80, 120, 167},     // two thirds
        {true, 0, 40, 160, 125},     // a quarter: 12288 and 4096
        {true, 8150, 30, 70, 164},   // the times wrap at 8192: 72 and 112 after the reference before
        {true, 40, 40, 40, 150},     // both references at one time: the plain average
        {false, 0, 40, 120, 150},    // 3.0 always averages
    };
    for (const auto& c : cases)
        EXPECT_EQ(rvenc::DirectMix::For(c.rv40, c.past, c.current, c.future)(100, 200), c.mixed)
            << c.past << " " << c.current << " " << c.future;
}

TEST(RvencOptions, BadArgumentsAreNamed) {
    const struct {
        std::vector<const char*> args;
        const char* problem;  // part of the message, empty when accepted
    } cases[] = {
        {{"in.y4m", "out.rm", "--codec", "rv40"}, ""},
        {{"in.y4m", "out.rm"}, "--codec"},
        {{"in.y4m", "out.rm", "--codec", "rv20"}, "--codec: rv20"},
        {{"in.y4m", "out.rm", "--codec", "rv30", "--quant", "31"}, "--quant: 31"},
        {{"in.y4m", "out.rm", "--codec", "rv30", "--slices", "0"}, "--slices: 0"},
        {{"in.y4m", "out.rm", "--codec", "rv30", "--resize", "5:161x120"}, "--resize: 5:161x120"},
        {{"in.y4m", "out.rm", "--codec", "rv30", "--frobnicate", "1"}, "unknown option --frobnicate"},
        {{"in.y4m", "out.rm", "--codec"}, "needs a value"},
        {{"in.y4m", "--codec", "rv40"}, "one input and one output"},
    };
    for (const auto& c : cases) {
        std::vector<char*> argv = {const_cast<char*>("rvenc")};
        for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
        rvenc::Options o;
        const std::string problem = rvenc::ParseOptions(int(argv.size()), argv.data(), o);
        if (!*c.problem)
            EXPECT_EQ(problem, "");
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

}  // namespace
