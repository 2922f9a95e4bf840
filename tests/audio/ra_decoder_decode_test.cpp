// SPDX-License-Identifier: LGPL-2.1-or-later
// Packets through DecodeSample and blocks through GetDecodedOutput: super-block assembly,
// de-interleaving, the AAC family, skipped frames, block times and Flush.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "tests/audio/audio_orders.h"
#include "tests/audio/audio_standin_fixture.h"
#include "tests/support/allocation_hook.h"

using audiostandin::Call;
namespace op = audiostandin;

namespace {

constexpr int32_t kD4096 = 232199;  // 4096 bytes at 176400 bytes per second

// The frames RADecode received, in order.
std::vector<std::vector<uint8_t>> FramesOf(const std::vector<Call>& decodes) {
    std::vector<std::vector<uint8_t>> frames;
    for (const Call& call : decodes) frames.push_back(RecordOf(call));
    return frames;
}

std::vector<uint8_t> Concat(const std::vector<std::vector<uint8_t>>& parts) {
    std::vector<uint8_t> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

std::vector<std::vector<uint8_t>> Split(const std::vector<uint8_t>& bytes, size_t frame) {
    std::vector<std::vector<uint8_t>> frames;
    for (size_t at = 0; at + frame <= bytes.size(); at += frame)
        frames.emplace_back(bytes.begin() + at, bytes.begin() + at + frame);
    return frames;
}

// Unit i of the result is unit order[i] of bytes (units of unitBytes); the rest as it is.
std::vector<uint8_t> Reordered(const std::vector<uint8_t>& bytes, size_t unitBytes, const std::vector<int>& order) {
    std::vector<uint8_t> result = bytes;
    for (size_t i = 0; i < order.size(); ++i)
        std::memcpy(&result[i * unitBytes], &bytes[size_t(order[i]) * unitBytes], unitBytes);
    return result;
}

template <typename T, size_t N>
std::vector<int> OrderOf(const T (&order)[N]) {
    return std::vector<int>(order, order + N);
}

class AudioDecodeTest : public AudioStandinTest {
protected:
    Handle Open(uint32_t fourcc, uint16_t h, int32_t frame, uint16_t s, const char16_t* file = u"COOK.dll") {
        UseStandin(u"audio_standin_full.dll", file);
        Handle handle = Create(AudioFormat(fourcc), GeometryHeader(h, frame, s));
        ClearLog();
        return handle;
    }
    // Feeds h rows of `frame` bytes (row r seeded with r + seed) and returns what was fed.
    std::vector<uint8_t> FeedSuperBlock(RMVBDecoder* handle, int32_t h, int32_t frame, uint8_t seed = 0,
                                        int64_t time = 0, uint32_t firstFlags = 0) {
        std::vector<uint8_t> fed;
        for (int32_t r = 0; r < h; ++r) {
            const std::vector<uint8_t> row = Bytes(size_t(frame), uint8_t(r * 31 + seed));
            EXPECT_EQ(Feed(handle, row, time, r == 0 ? firstFlags : 0), frame);
            fed.insert(fed.end(), row.begin(), row.end());
        }
        return fed;
    }
};

}  // namespace

// ---- Assembly ----

TEST_F(AudioDecodeTest, NothingIsOfferedUntilTheSuperBlockIsComplete) {
    Handle handle = Open(fourcc::A28_8, 4, 100, 50, u"28_8.dll");
    ASSERT_TRUE(handle);
    for (int r = 0; r < 3; ++r) {
        EXPECT_EQ(Feed(handle.get(), Bytes(100, uint8_t(r))), 100);
        EXPECT_EQ(Output(handle.get()), nullptr) << "after packet " << r;
    }
    EXPECT_TRUE(Calls(op::kDecode).empty());
    Feed(handle.get(), Bytes(100, 3));
    std::vector<std::vector<uint8_t>> pcm;
    const std::vector<AudioBlock> blocks = Drain(handle.get(), &pcm);
    ASSERT_EQ(blocks.size(), 4u);
    // RADecode gets frame after frame with the capacity and -1; the PCM shows each frame.
    const std::vector<Call> decodes = Calls(op::kDecode);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(RecordOf(decodes[i]), Bytes(100, uint8_t(i)));
        EXPECT_EQ(decodes[i].args[2], 100u);
        EXPECT_EQ(decodes[i].pcmLength, 176400);
        EXPECT_EQ(int32_t(decodes[i].args[5]), -1);
        EXPECT_EQ(decodes[i].instance, decodes[0].instance);
        ASSERT_EQ(pcm[i].size(), 100u);
        EXPECT_EQ(pcm[i][5], audiostandin::PcmByte(RecordOf(decodes[i]).data(), 100, 5));
    }
}

// Output unit i holds received unit order[i], units of unitBytes; bytes behind the last unit
// come as received. An empty order: the whole super-block as received. The range is the
// reordered copy behind the received super-block (secondHalf) or the received one.
struct OrderCase {
    const char* name;
    uint32_t fourcc;
    const char16_t* file;
    uint16_t h;
    int32_t frame;
    uint16_t s;
    size_t unitBytes;
    std::vector<int> order;
    bool secondHalf;
};

const std::vector<OrderCase> kOrderCases = {
    {"COOK 4 x 100 by 50", fourcc::COOK, u"COOK.dll", 4, 100, 50, 50, OrderOf(kCook4By2Order), true},
    {"ATRC 3 x 60, n = 1", fourcc::ATRC, u"ATRC.dll", 3, 60, 60, 60, {0, 2, 1}, true},
    // 16 x 372: an assembly buffer of 11904 bytes
    {"COOK 16 x 372 by 93", fourcc::COOK, u"COOK.dll", 16, 372, 93, 93, OrderOf(kCook16By4Order), true},
    {"COOK with sub-packet size 0", fourcc::COOK, u"COOK.dll", 4, 100, 0, 0, {}, false},
    // b = 2: blocks of one byte.
    {"SIPR 96 bytes", fourcc::SIPR, u"SIPR.dll", 2, 48, 10, 1, OrderOf(kSiprBlockOrder), false},
    // b = 2, and the last 4 bytes stay.
    {"SIPR 100 bytes", fourcc::SIPR, u"SIPR.dll", 4, 25, 0, 1, OrderOf(kSiprBlockOrder), false},
    // b = 80: blocks of 40 bytes.
    {"SIPR 3840 bytes", fourcc::SIPR, u"SIPR.dll", 96, 40, 0, 40, OrderOf(kSiprBlockOrder), false},
    {"14_4 unchanged", fourcc::A14_4, u"14_4.dll", 3, 20, 10, 0, {}, false},
    {"28_8 unchanged", fourcc::A28_8, u"28_8.dll", 3, 20, 10, 0, {}, false},
    {"DNET unchanged", fourcc::DNET, u"DNET.dll", 3, 20, 10, 0, {}, false},
};

class AudioOrderTest : public AudioDecodeTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(AudioOrderTest, FramesComeOutInTheStreamsOrder) {
    const OrderCase& c = GetParam();
    Handle handle = Open(c.fourcc, c.h, c.frame, c.s, c.file);
    ASSERT_TRUE(handle);
    const std::vector<uint8_t> fed = FeedSuperBlock(handle.get(), c.h, c.frame);
    const std::vector<AudioBlock> blocks = Drain(handle.get());
    EXPECT_EQ(blocks.size(), size_t(c.h)) << c.name;
    EXPECT_EQ(FramesOf(Calls(op::kDecode)), Split(Reordered(fed, c.unitBytes, c.order), size_t(c.frame))) << c.name;
}

// Open's allocations are recorded; the assembly buffer is the one the frames lie in.
TEST_P(AudioOrderTest, TheBufferHoldsTwoSuperBlocksAndTheFramesLieInTheirHalf) {
    const OrderCase& c = GetParam();
    UseStandin(u"audio_standin_full.dll", c.file);
    const std::vector<uint8_t> header = GeometryHeader(c.h, c.frame, c.s);
    std::vector<testalloc::Allocation> made;
    testalloc::Window window;
    Handle handle = Create(AudioFormat(c.fourcc), header);
    window.Close();
    for (size_t i = 0; i < window.Recorded(); ++i) made.push_back(window.At(i));
    ASSERT_TRUE(handle);
    ClearLog();
    FeedSuperBlock(handle.get(), c.h, c.frame);
    Drain(handle.get());
    const std::vector<Call> decodes = Calls(op::kDecode);
    ASSERT_EQ(decodes.size(), size_t(c.h)) << c.name;
    // The last allocation holding the first frame: one made before it may have been freed and
    // its memory reused, one made after it cannot overlap it.
    const auto first = reinterpret_cast<const uint8_t*>(decodes[0].args[1]);
    const auto buffer = std::find_if(made.rbegin(), made.rend(), [first](const testalloc::Allocation& a) {
        const auto* start = static_cast<const uint8_t*>(a.address);
        return start != nullptr && first >= start && first < start + a.size;
    });
    ASSERT_NE(buffer, made.rend()) << c.name << ": the frames lie in no buffer Open obtained";
    const size_t superBlock = size_t(c.h) * size_t(c.frame);
    EXPECT_EQ(buffer->size, 2 * superBlock) << c.name;
    const auto* range = static_cast<const uint8_t*>(buffer->address) + (c.secondHalf ? superBlock : 0);
    for (size_t i = 0; i < decodes.size(); ++i)
        EXPECT_EQ(decodes[i].args[1], reinterpret_cast<uintptr_t>(range + i * size_t(c.frame))) << c.name << ", frame " << i;
}

INSTANTIATE_TEST_SUITE_P(Cases, AudioOrderTest, ::testing::ValuesIn(kOrderCases));

// 28.8 headers whose rows interleave frames ("Int4": h rows of w bytes, each h / 2 frames of
// f bytes): the super-block is the h rows, its frames in decode order (frame x of row y is
// frame x h + y) in the second half of a buffer of two super-blocks, which a large one grows
// to. The same header for 14.4 is rows of one frame, as before.
struct Int4Case {
    const char* name;
    uint32_t fourcc;
    uint16_t h;
    int32_t f;
    uint16_t w;
    bool interleaved;  // false: rows of one frame, as for any other stream
};

class AudioInt4Test : public AudioDecodeTest, public ::testing::WithParamInterface<Int4Case> {};

TEST_P(AudioInt4Test, RowsOf28_8ComeOutInDecodeOrder) {
    const Int4Case& c = GetParam();
    UseStandin(u"audio_standin_full.dll", c.fourcc == fourcc::A28_8 ? u"28_8.dll" : u"14_4.dll");
    AudioHeaderFields fields;
    fields.subPacketCount = c.h;
    fields.codedFrameSize = c.f;
    fields.subPacketSize = uint16_t(c.f);
    fields.rowBytes = c.w;
    std::vector<testalloc::Allocation> made;
    testalloc::Window window;
    Handle handle = Create(AudioFormat(c.fourcc), BuildAudioHeader(fields));
    ASSERT_TRUE(handle);
    ClearLog();
    std::vector<uint8_t> fed;
    for (int32_t r = 0; r < c.h; ++r) {
        const std::vector<uint8_t> row = Bytes(c.w, uint8_t(r * 31));
        Feed(handle.get(), row, 0, r == 0 ? kSampleSyncFlag : 0);
        fed.insert(fed.end(), row.begin(), row.end());
        Drain(handle.get());
    }
    window.Close();
    for (size_t i = 0; i < window.Recorded(); ++i) made.push_back(window.At(i));
    const std::vector<Call> decodes = Calls(op::kDecode);
    const size_t frame = size_t(c.f), superBlock = size_t(c.h) * c.w;
    if (!c.interleaved) {
        // Super-blocks of h frames, filled by the rows as they come, frames as received.
        const size_t whole = fed.size() / (c.h * frame) * (c.h * frame);
        EXPECT_EQ(FramesOf(decodes), Split(std::vector<uint8_t>(fed.begin(), fed.begin() + std::ptrdiff_t(whole)), frame))
            << c.name;
        return;
    }
    ASSERT_EQ(decodes.size(), superBlock / frame) << c.name;
    const size_t perRow = c.w / frame;
    for (size_t y = 0; y < c.h; ++y) {
        for (size_t x = 0; x < perRow; ++x) {
            const std::vector<uint8_t> kept = RecordOf(decodes.at(x * c.h + y));
            EXPECT_TRUE(std::equal(kept.begin(), kept.end(), fed.begin() + std::ptrdiff_t((y * perRow + x) * frame)))
                << c.name << ": row " << y << ", frame " << x;
        }
    }
    // The frames lie in the second half of the last buffer that holds them, of two super-blocks.
    const auto first = reinterpret_cast<const uint8_t*>(decodes[0].args[1]);
    const auto buffer = std::find_if(made.rbegin(), made.rend(), [first](const testalloc::Allocation& a) {
        const auto* at = static_cast<const uint8_t*>(a.address);
        return at != nullptr && first >= at && first < at + a.size;
    });
    ASSERT_NE(buffer, made.rend()) << c.name;
    EXPECT_EQ(buffer->size, 2 * superBlock) << c.name;
    EXPECT_EQ(first, static_cast<const uint8_t*>(buffer->address) + superBlock) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioInt4Test,
    ::testing::Values(Int4Case{"four rows of two frames", fourcc::A28_8, 4, 10, 20, true},
                      // 144,000 bytes: two of them are more than Open obtains, so the buffer grows
                      Int4Case{"12 rows of 6 frames of 2000", fourcc::A28_8, 12, 2000, 12000, true},
                      Int4Case{"14_4 with that header", fourcc::A14_4, 4, 10, 20, false},
                      // An odd row count, whose rows cannot hold whole frames
                      Int4Case{"three rows", fourcc::A28_8, 3, 10, 15, false}),
    [](const ::testing::TestParamInfo<Int4Case>& info) { return "Case" + std::to_string(info.index); });

TEST_F(AudioDecodeTest, CookOutputHoldsTheSubPacketsInTheirOrder) {
    // h = 4, frame 100, sub-packets of 50: the output holds received sub-packets 0 4 2 6 1 5 3 7.
    Handle handle = Open(fourcc::COOK, 4, 100, 50);
    ASSERT_TRUE(handle);
    for (uint8_t r = 0; r < 4; ++r) {
        std::vector<uint8_t> row(100);
        std::memset(row.data(), 2 * r, 50);
        std::memset(row.data() + 50, 2 * r + 1, 50);
        Feed(handle.get(), row);
    }
    Drain(handle.get());
    const std::vector<uint8_t> out = Concat(FramesOf(Calls(op::kDecode)));
    ASSERT_EQ(out.size(), 400u);
    for (int place = 0; place < 8; ++place) EXPECT_EQ(out[size_t(place) * 50], kCook4By2Order[place]) << place;
}

// A sub-packet size that does not divide the frame: the h x n sub-packets come in the stream's
// order and the bytes behind them, which the reordering does not write, are zeros in every
// super-block: neither received bytes nor what the memory held before. The heap is left dirty
// with blocks of the buffer's size first, so a buffer that is not cleared shows it.
// The cases are orders of sub-packets of s bytes (unitBytes) in the second half.
class AudioTailTest : public AudioDecodeTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(AudioTailTest, BytesTheReorderingLeavesAreZeros) {
    const OrderCase& c = GetParam();
    UseStandin(u"audio_standin_full.dll", c.file);
    const size_t superBlock = size_t(c.h) * size_t(c.frame);
    {
        std::vector<std::vector<uint8_t>> dirty(8, std::vector<uint8_t>(2 * superBlock, 0xA5));
        ASSERT_EQ(dirty.back().back(), 0xA5);
    }
    Handle handle = Create(AudioFormat(c.fourcc), GeometryHeader(c.h, c.frame, c.s));
    ASSERT_TRUE(handle);
    const size_t reordered = c.order.size() * c.unitBytes;
    for (uint8_t seed : {uint8_t(0), uint8_t(100)}) {
        ClearLog();
        std::vector<uint8_t> expected = Reordered(FeedSuperBlock(handle.get(), c.h, c.frame, seed), c.unitBytes, c.order);
        std::fill(expected.begin() + std::ptrdiff_t(reordered), expected.end(), uint8_t(0));
        EXPECT_EQ(Drain(handle.get()).size(), size_t(c.h));
        EXPECT_EQ(Concat(FramesOf(Calls(op::kDecode))), expected) << c.name << ", seed " << int(seed);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioTailTest,
    ::testing::Values(
        // n = 3: 360 bytes reordered, 40 left.
        OrderCase{"COOK 4 x 100 by 30", fourcc::COOK, u"COOK.dll", 4, 100, 30, 30, OrderOf(kCook4By3Order), true},
        // n = 1: 120 bytes reordered, 30 left.
        OrderCase{"ATRC 3 x 50 by 40", fourcc::ATRC, u"ATRC.dll", 3, 50, 40, 40, {0, 2, 1}, true}));

TEST_F(AudioDecodeTest, ASyncFlagRestartsTheSuperBlockAndSetsTheTime) {
    Handle handle = Open(fourcc::A14_4, 4, 100, 0, u"14_4.dll");
    ASSERT_TRUE(handle);
    Feed(handle.get(), Bytes(100, 90), 111);
    Feed(handle.get(), Bytes(100, 91), 222);
    Feed(handle.get(), Bytes(100, 0), 30000000, kSampleSyncFlag);
    Feed(handle.get(), Bytes(100, 1), 444);
    Feed(handle.get(), Bytes(100, 2), 555);
    EXPECT_EQ(Output(handle.get()), nullptr);
    Feed(handle.get(), Bytes(100, 3), 666);
    const std::vector<AudioBlock> blocks = Drain(handle.get());
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].time, 30000000);
    EXPECT_EQ(FramesOf(Calls(op::kDecode)),
              (std::vector<std::vector<uint8_t>>{Bytes(100, 0), Bytes(100, 1), Bytes(100, 2), Bytes(100, 3)}));
}

TEST_F(AudioDecodeTest, BytesBeyondTheSuperBlockAreDropped) {
    // 300 then 120 bytes complete a super-block of 400; the last 20 go, the next packet starts anew.
    Handle handle = Open(fourcc::A14_4, 4, 100, 0, u"14_4.dll");
    ASSERT_TRUE(handle);
    const std::vector<uint8_t> a = Bytes(300, 1), b = Bytes(120, 2);
    Feed(handle.get(), a);
    EXPECT_EQ(Feed(handle.get(), b), 120);
    Drain(handle.get());
    std::vector<uint8_t> expected = a;
    expected.insert(expected.end(), b.begin(), b.begin() + 100);
    EXPECT_EQ(Concat(FramesOf(Calls(op::kDecode))), expected);
    ClearLog();
    const std::vector<uint8_t> c = Bytes(400, 3);
    Feed(handle.get(), c);
    Drain(handle.get());
    EXPECT_EQ(Concat(FramesOf(Calls(op::kDecode))), c);
}

// Packets each with the sync flag, as a host sends rows of one-row super-blocks; the frames
// RADecode receives, by length, drained after every packet. One-row DNET streams carry one
// AC-3 frame per packet, whose size varies around the declared one: each packet is a frame as
// it came (cut only to the buffer of two declared frames). Other shapes assemble as before.
// (Every 14.4 frame is 20 bytes, also where the header records 0.)
struct RowCase {
    const char* name;
    uint32_t fourcc;
    const char16_t* file;
    uint16_t h;
    int32_t frame;
    std::vector<size_t> packets;
    std::vector<size_t> frames;
};

class AudioRowTest : public AudioDecodeTest, public ::testing::WithParamInterface<RowCase> {};

TEST_P(AudioRowTest, FramesFollowTheRowsAsTheStreamCutsThem) {
    const RowCase& c = GetParam();
    Handle handle = Open(c.fourcc, c.h, c.frame, 0, c.file);
    ASSERT_TRUE(handle);
    std::vector<std::vector<uint8_t>> fed;  // the packets that carried bytes
    uint8_t seed = 1;
    for (size_t bytes : c.packets) {
        const std::vector<uint8_t> packet = Bytes(bytes, seed++);
        const bool sync = fed.empty() || c.h == 1;
        EXPECT_EQ(Feed(handle.get(), packet, 0, sync ? kSampleSyncFlag : 0), int32_t(bytes));
        if (!packet.empty()) fed.push_back(packet);
        Drain(handle.get());
    }
    const std::vector<Call> decodes = Calls(op::kDecode);
    std::vector<size_t> lengths;
    for (const Call& call : decodes) lengths.push_back(call.args[2]);
    EXPECT_EQ(lengths, c.frames) << c.name;
    // A whole packet is its frame: the bytes the log keeps of each are the packet's first ones.
    for (size_t i = 0; c.fourcc == fourcc::DNET && c.h == 1 && i < decodes.size() && i < fed.size(); ++i) {
        const std::vector<uint8_t> kept = RecordOf(decodes[i]);
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), fed[i].begin())) << c.name << ", frame " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioRowTest,
    ::testing::Values(
        RowCase{"DNET one row, 834 836 835 of 835", fourcc::DNET, u"DNET.dll", 1, 835, {834, 836, 835}, {834, 836, 835}},
        RowCase{"DNET one row, a packet beyond two frames", fourcc::DNET, u"DNET.dll", 1, 100, {50, 250}, {50, 200}},
        RowCase{"DNET one row, an empty packet", fourcc::DNET, u"DNET.dll", 1, 100, {0, 100}, {100}},
        RowCase{"DNET two rows assemble", fourcc::DNET, u"DNET.dll", 2, 835, {834, 836}, {835, 835}},
        RowCase{"14_4 one row is cut to the frame", fourcc::A14_4, u"14_4.dll", 1, 20, {19, 21}, {20}},
        // A header that records no frame size: 14.4 frames are 20 bytes whatever it says.
        RowCase{"14_4 frame size 0 is 20", fourcc::A14_4, u"14_4.dll", 1, 0, {20, 20}, {20, 20}},
        RowCase{"28_8 frame size 0 has no super-block", fourcc::A28_8, u"28_8.dll", 1, 0, {20, 20}, {}}),
    [](const ::testing::TestParamInfo<RowCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(AudioDecodeTest, APacketLargerThanTheRoomIsCutToWhatFits) {
    // Super-block 400 in a buffer of 800: 100 bytes held, a packet of 5000 keeps 700 of them.
    Handle handle = Open(fourcc::COOK, 4, 100, 50);
    ASSERT_TRUE(handle);
    const std::vector<uint8_t> first = Bytes(100, 1), big = Bytes(5000, 2);
    Feed(handle.get(), first);
    EXPECT_EQ(Feed(handle.get(), big), 5000);
    EXPECT_EQ(Drain(handle.get()).size(), 4u);
    std::vector<uint8_t> received = first;
    received.insert(received.end(), big.begin(), big.begin() + 300);
    EXPECT_EQ(Concat(FramesOf(Calls(op::kDecode))), Reordered(received, 50, OrderOf(kCook4By2Order)));
    // The stream goes on normally.
    ClearLog();
    FeedSuperBlock(handle.get(), 4, 100);
    EXPECT_EQ(Drain(handle.get()).size(), 4u);
}

TEST_F(AudioDecodeTest, WithoutASuperBlockNoFrameIsEverOffered) {
    UseStandin();
    Handle handle = Create(AudioFormat(fourcc::COOK), nullptr);
    ASSERT_TRUE(handle);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Feed(handle.get(), Bytes(500), 0, i == 0 ? kSampleSyncFlag : 0), 500);
        EXPECT_EQ(Output(handle.get()), nullptr);
    }
    EXPECT_TRUE(Calls(op::kDecode).empty());
}

TEST_F(AudioDecodeTest, ANewPacketDropsTheUndecodedRest) {
    Handle handle = Open(fourcc::A14_4, 2, 100, 0, u"14_4.dll");
    ASSERT_TRUE(handle);
    FeedSuperBlock(handle.get(), 2, 100);
    ASSERT_NE(Output(handle.get()), nullptr);
    Feed(handle.get(), Bytes(100, 9));
    EXPECT_EQ(Output(handle.get()), nullptr);
    EXPECT_EQ(Calls(op::kDecode).size(), 1u);
}

// ---- The AAC family ----

class AudioAacTest : public AudioDecodeTest {
protected:
    Handle OpenAac(uint32_t fourcc = fourcc::RAAC) {
        UseStandin(u"audio_standin_full.dll", u"RAAC.dll");
        const std::vector<uint8_t> config = {0x12, 0x10};
        Handle handle = Create(AudioFormat(fourcc), config);
        ClearLog();
        return handle;
    }
};

class AudioAacFourccTest : public AudioAacTest, public ::testing::WithParamInterface<uint32_t> {};

TEST_P(AudioAacFourccTest, EveryPacketIsOneFrameWithItsOwnTime) {
    Handle handle = OpenAac(GetParam());
    ASSERT_TRUE(handle);
    // Sizes across the buffer's growth: 10240 after the first, kept, then 24000.
    const std::vector<uint8_t> packets[] = {Bytes(100, 1), Bytes(6000, 2), Bytes(12000, 3), Bytes(50, 4)};
    int64_t time = 5000000;
    for (const auto& packet : packets) {
        // Without a sync flag too, the packet's time is the block's.
        EXPECT_EQ(Feed(handle.get(), packet, time, 0), int32_t(packet.size()));
        const AudioBlock* block = Output(handle.get());
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(block->time, time);
        EXPECT_EQ(Output(handle.get()), nullptr);
        time += 20000000;  // far beyond the snapping threshold
    }
    const std::vector<Call> decodes = Calls(op::kDecode);
    ASSERT_EQ(decodes.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(decodes[i].args[2], packets[i].size());
        // The log keeps the frame's first bytes; compare those.
        const std::vector<uint8_t> kept = RecordOf(decodes[i]);
        EXPECT_TRUE(std::equal(kept.begin(), kept.end(), packets[i].begin()));
    }
}

INSTANTIATE_TEST_SUITE_P(Fourccs, AudioAacFourccTest, ::testing::Values(fourcc::RAAC, fourcc::RACP));

// What each packet obtains: nothing while it fits, else one buffer of twice the packet or
// 10240 bytes. Open leaves a buffer of 0 bytes, and so does Flush.
TEST_F(AudioAacTest, TheBufferGrowsOnlyForALargerPacketToTwiceItOr10240) {
    Handle handle = OpenAac();
    ASSERT_TRUE(handle);
    const struct {
        int32_t bytes;
        bool flushFirst;
        int32_t obtained;  // 0: no allocation
    } steps[] = {{0, false, 0},     {1, false, 10240}, {10240, false, 0},  {10241, false, 20482},
                 {20482, false, 0}, {100, false, 0},   {5120, true, 10240}, {5121, true, 10242}};
    for (const auto& step : steps) {
        SCOPED_TRACE(std::to_string(step.bytes) + (step.flushFirst ? " after a flush" : ""));
        if (step.flushFirst) FlushDecoder(handle.get());
        const std::vector<uint8_t> packet = Bytes(size_t(step.bytes), uint8_t(step.bytes));
        testalloc::Window window;
        const int32_t consumed = Feed(handle.get(), packet);
        window.Close();
        EXPECT_EQ(consumed, step.bytes);
        std::vector<size_t> sizes;
        for (size_t i = 0; i < window.Recorded(); ++i) sizes.push_back(window.At(i).size);
        EXPECT_EQ(sizes, step.obtained != 0 ? std::vector<size_t>{size_t(step.obtained)} : std::vector<size_t>{});
        if (step.bytes == 0) continue;
        ASSERT_NE(Output(handle.get()), nullptr);
        EXPECT_EQ(Calls(op::kDecode).back().args[2], uint32_t(step.bytes));
    }
}

TEST_F(AudioAacTest, ARejectedPacketGivesNull) {
    settings.rejectCalls = 1;
    Handle handle = OpenAac();
    ASSERT_TRUE(handle);
    Configure();
    Feed(handle.get(), Bytes(100));
    EXPECT_EQ(Output(handle.get()), nullptr);
    Feed(handle.get(), Bytes(100));
    EXPECT_NE(Output(handle.get()), nullptr);
}

TEST_F(AudioAacTest, AnEmptyPacketOffersNothing) {
    Handle handle = OpenAac();
    ASSERT_TRUE(handle);
    EXPECT_EQ(Feed(handle.get(), {}), 0);
    EXPECT_EQ(Output(handle.get()), nullptr);
    EXPECT_TRUE(Calls(op::kDecode).empty());
}

TEST_F(AudioAacTest, ASecondPacketDropsTheFirst) {
    Handle handle = OpenAac();
    ASSERT_TRUE(handle);
    Feed(handle.get(), Bytes(100, 1), 1000);
    Feed(handle.get(), Bytes(80, 2), 2000);
    const std::vector<AudioBlock> blocks = Drain(handle.get());
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].time, 2000);
    EXPECT_EQ(RecordOf(Calls(op::kDecode).at(0)), Bytes(80, 2));
}

TEST_F(AudioAacTest, APacketNoBufferCanHoldLeavesNothingAndTheNextTriesAgain) {
    Handle handle = OpenAac();
    ASSERT_TRUE(handle);
    Feed(handle.get(), Bytes(100, 1));
    // Twice this length lies beyond 32 bits: no buffer is obtained and nothing is read.
    const std::vector<uint8_t> small = Bytes(16);
    InputSample sample{};
    sample.buffer = small.data();
    sample.dataStart = 0;
    sample.dataEnd = std::numeric_limits<int32_t>::max();
    EXPECT_EQ(DecodeSample(handle.get(), &sample), 0);
    EXPECT_EQ(Output(handle.get()), nullptr);
    Feed(handle.get(), Bytes(300, 2), 7000);
    const AudioBlock* block = Output(handle.get());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->time, 7000);
    EXPECT_EQ(RecordOf(Calls(op::kDecode).back()), Bytes(300, 2));
}

// ---- Skipped frames and block fields ----

TEST_F(AudioDecodeTest, RejectedAndEmptyFramesAreSkipped) {
    settings.pcmBytes = 4096;
    settings.rejectCalls = 1u << 1;
    settings.emptyCalls = 1u << 3;
    Handle handle = Open(fourcc::A14_4, 5, 20, 0, u"14_4.dll");
    ASSERT_TRUE(handle);
    Configure();
    FeedSuperBlock(handle.get(), 5, 20, 0, 0, kSampleSyncFlag);
    const AudioBlock* first = Output(handle.get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->time, 0);
    // The second call skips frame 1 and gives frame 2; the time goes on from frame 0 only.
    const AudioBlock* second = Output(handle.get());
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->time, kD4096);
    EXPECT_EQ(second->pcm[0], audiostandin::PcmByte(RecordOf(Calls(op::kDecode).at(2)).data(), 20, 0));
    // Frame 3 yields 0 bytes, frame 4 gives the third block; then nothing is left.
    const AudioBlock* third = Output(handle.get());
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(third->time, 2 * kD4096);
    EXPECT_EQ(Output(handle.get()), nullptr);
    EXPECT_EQ(Calls(op::kDecode).size(), 5u);
    // A null result leaves the block as it was.
    EXPECT_EQ(third->time, 2 * kD4096);
    EXPECT_EQ(third->pcmBytes, 4096);
}

TEST_F(AudioDecodeTest, DurationFollowsTheCapacity) {
    settings.pcmBytes = 4096;
    Handle handle = Open(fourcc::A14_4, 1, 20, 0, u"14_4.dll");
    ASSERT_TRUE(handle);
    Configure();
    Feed(handle.get(), Bytes(20), 10000000, kSampleSyncFlag);
    const AudioBlock* block = Output(handle.get());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->pcmBytes, 4096);
    EXPECT_EQ(block->duration, kD4096);
    EXPECT_EQ(block->time, 10000000);
    EXPECT_EQ(block->time2, 10000000);
}

TEST_F(AudioDecodeTest, ALengthAboveTheCapacityIsCutToIt) {
    settings.reportedBytes = 176400 + 1000;
    Handle handle = Open(fourcc::A14_4, 1, 20, 0, u"14_4.dll");
    ASSERT_TRUE(handle);
    Configure();
    Feed(handle.get(), Bytes(20));
    const AudioBlock* block = Output(handle.get());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->pcmBytes, 176400);
    EXPECT_EQ(block->duration, 10000000);
}

// ---- Block times ----

struct SnapCase {
    const char* name;
    int64_t firstTime;    // sync time of the first super-block (two blocks)
    int64_t secondDelta;  // sync time of the second super-block, relative to the expected time
    bool secondIsMinusOne;
    std::vector<int64_t> expected;  // times of the second super-block's two blocks
};

class AudioSnapTest : public AudioDecodeTest, public ::testing::WithParamInterface<SnapCase> {};

TEST_P(AudioSnapTest, BlockTimesSnapToTheExpectedTime) {
    const SnapCase& c = GetParam();
    settings.pcmBytes = 4096;
    Handle handle = Open(fourcc::A14_4, 2, 20, 0, u"14_4.dll");
    ASSERT_TRUE(handle);
    Configure();
    FeedSuperBlock(handle.get(), 2, 20, 0, c.firstTime, kSampleSyncFlag);
    const std::vector<AudioBlock> first = Drain(handle.get());
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].time, c.firstTime);
    EXPECT_EQ(first[1].time, c.firstTime + kD4096);
    const int64_t expectedTime = c.firstTime + 2 * kD4096;
    const int64_t syncTime = c.secondIsMinusOne ? -1 : expectedTime + c.secondDelta;
    FeedSuperBlock(handle.get(), 2, 20, 0, syncTime, kSampleSyncFlag);
    std::vector<int64_t> times;
    for (const AudioBlock& block : Drain(handle.get())) {
        times.push_back(block.time);
        EXPECT_EQ(block.time2, block.time);
    }
    EXPECT_EQ(times, c.expected) << c.name;
}

constexpr int64_t kT = 10000000;
constexpr int64_t kE = kT + 2 * kD4096;

INSTANTIATE_TEST_SUITE_P(
    Cases, AudioSnapTest,
    ::testing::Values(
        SnapCase{"exactly 1,000,000 late", kT, 1000000, false, {kE, kE + kD4096}},
        SnapCase{"1,000,001 late", kT, 1000001, false, {kE + 1000001, kE + 1000001 + kD4096}},
        SnapCase{"exactly 1,000,000 early", kT, -1000000, false, {kE, kE + kD4096}},
        SnapCase{"1,000,001 early", kT, -1000001, false, {kE - 1000001, kE - 1000001 + kD4096}},
        SnapCase{"time -1 takes the expected time, then runs on from -1", kT, 0, true, {kE, -1 + kD4096}},
        SnapCase{"time -1 near the start snaps twice", 0, 0, true, {2 * kD4096, 3 * kD4096}}),
    [](const ::testing::TestParamInfo<SnapCase>& info) { return "Case" + std::to_string(info.index); });

TEST_F(AudioDecodeTest, FlushForgetsPendingFramesAndTheTimeBase) {
    settings.pcmBytes = 4096;
    Handle handle = Open(fourcc::A14_4, 2, 20, 0, u"14_4.dll");
    ASSERT_TRUE(handle);
    Configure();
    FeedSuperBlock(handle.get(), 2, 20, 0, 50000000, kSampleSyncFlag);
    ASSERT_NE(Output(handle.get()), nullptr);
    FlushDecoder(handle.get());
    EXPECT_EQ(Output(handle.get()), nullptr);
    // A partial super-block is dropped too.
    Feed(handle.get(), Bytes(20, 77), 60000000, kSampleSyncFlag);
    FlushDecoder(handle.get());
    ClearLog();
    // Without a sync flag the blocks count from 0, with no snapping for the first.
    FeedSuperBlock(handle.get(), 2, 20);
    const std::vector<AudioBlock> blocks = Drain(handle.get());
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].time, 0);
    EXPECT_EQ(blocks[1].time, kD4096);
    EXPECT_EQ(RecordOf(Calls(op::kDecode).at(0)), Bytes(20, 0));
    // Flush calls nothing in the codec.
    ClearLog();
    FlushDecoder(handle.get());
    EXPECT_EQ(log.count, 0u);
}

TEST_F(AudioAacTest, FlushThenThePacketsOwnTime) {
    Handle handle = OpenAac();
    ASSERT_TRUE(handle);
    Feed(handle.get(), Bytes(100), 9000000);
    FlushDecoder(handle.get());
    EXPECT_EQ(Output(handle.get()), nullptr);
    Feed(handle.get(), Bytes(100), 12345);
    const AudioBlock* block = Output(handle.get());
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(block->time, 12345);
}

// ---- No allocation while decoding ----

TEST_F(AudioDecodeTest, HeaderStreamsAllocateNothingWhileDecoding) {
    Handle handle = Open(fourcc::COOK, 16, 372, 93);
    ASSERT_TRUE(handle);
    std::vector<std::vector<uint8_t>> rows;
    for (int r = 0; r < 16; ++r) rows.push_back(Bytes(372, uint8_t(r)));
    size_t blocks = 0;
    {
        const testalloc::Window window;
        for (int round = 0; round < 2; ++round) {
            for (const auto& row : rows) Feed(handle.get(), row, 0, 0);
            while (Output(handle.get()) != nullptr) ++blocks;
        }
        EXPECT_EQ(window.Count(), 0u);
    }
    EXPECT_EQ(blocks, 32u);
}

TEST_F(AudioAacTest, OutputAllocatesNothing) {
    Handle handle = OpenAac();
    ASSERT_TRUE(handle);
    Feed(handle.get(), Bytes(3000));
    const std::vector<uint8_t> next = Bytes(5000);
    const testalloc::Window window;
    EXPECT_NE(Output(handle.get()), nullptr);
    EXPECT_EQ(Output(handle.get()), nullptr);
    // A packet that fits the buffer obtained before allocates nothing either.
    Feed(handle.get(), next);
    EXPECT_NE(Output(handle.get()), nullptr);
    EXPECT_EQ(window.Count(), 0u);
}
