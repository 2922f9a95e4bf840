// SPDX-License-Identifier: LGPL-2.1-or-later
// RealVideo frame reassembly from hand-made pieces: the four piece types, frames split across
// packets and sharing one (each with its own time), lost, overlapping and contradictory
// fragments.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tools/rm/rm_error.h"
#include "tools/rm/video_frames.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Encodes a number as the piece headers hold it, high byte first. Below 0x4000 it takes two bytes
// with 0x40 set in the first as the mark of the short form: 10 becomes 40 0A. Larger values take
// four bytes, 0x4100 becoming 00 00 41 00, and must stay below 0x40000000 or their top byte would
// look like that mark.
Bytes Var(uint32_t value) {
    if (value < 0x4000) return {uint8_t(0x40 | (value >> 8)), uint8_t(value)};
    return {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

// Gives a rising run of bytes, wrapping after 255, so that a misplaced or swapped byte shows in a
// comparison.
Bytes Filled(size_t size, uint8_t first) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(first + i);
    return bytes;
}

// Type 0 (not last) or 2 (last) fragment number `number` of a `total`-byte frame.
Bytes Fragment(bool last, uint8_t number, uint32_t total, uint32_t offset, uint8_t sequence, const Bytes& data) {
    // The field after the total differs by type: an offset in an ordinary fragment, the fragment's
    // own length in a last one, where the offset argument is ignored. A last fragment's place is
    // the total minus its length: 5 bytes ending a 22-byte frame start at 17. Its length also lets
    // another piece follow in the same packet.
    return Cat({{uint8_t(last ? 0x80 : 0x00), uint8_t(0x80 | number)}, Var(total),
                Var(last ? uint32_t(data.size()) : offset), {sequence}, data});
}
// This type carries no length, time or sequence, so the frame runs to the end of the packet and
// takes the packet's time.
Bytes Whole(const Bytes& data) { return Cat({{0x40, 0x00}, data}); }
// The length lets several frames share a packet, and the piece's own time wins over the packet's:
// a piece with time 0 in a packet at 40 gives a frame at 0.
Bytes WholeOfMany(const Bytes& data, uint8_t sequence, uint32_t timeMs = 0) {
    return Cat({{0xC0}, Var(uint32_t(data.size())), Var(timeMs), {sequence}, data});
}

struct Packet {
    Bytes payload;
    uint32_t timeMs;
    bool keyframe;
};

struct Expected {
    uint32_t timeMs;
    bool keyframe;
    // One entry per fragment, giving where it starts in the payload.
    std::vector<uint32_t> offsets;
    Bytes payload;
};

struct Case {
    const char* name;
    std::vector<Packet> packets;
    std::vector<Expected> frames;
    // Counted after Finish, so it includes a frame still incomplete at the end.
    uint32_t dropped;
};

TEST(VideoFrameAssembler, BuildsTheSegmentTableLayout) {
    // The value ranges do not overlap, so a fragment in the wrong place cannot go unnoticed.
    const Bytes a = Filled(10, 0x10), b = Filled(7, 0x60), c = Filled(5, 0xA0);
    const Bytes big = Filled(0x4100, 3);  // needs the two-word length form
    // The tail is 0x2100 bytes, which puts it at 0x4100 - 0x2100 = 0x2000.
    const Bytes bigHead(big.begin(), big.begin() + 0x2000), bigTail(big.begin() + 0x2000, big.end());
    // A frame that fails counts as dropped once, however many of its fragments arrived. Adding up
    // lengths is not enough to accept one: with 17 bytes declared, fragments at 5 to 14 and 0 to 6
    // sum to 17, yet bytes 5 and 6 are covered twice and 15 and 16 not at all.
    const Case cases[] = {
        {"whole frame to the end of the packet", {{Whole(a), 40, true}}, {{40, true, {0}, a}}, 0},
        {"whole frames sharing a packet keep the times their pieces carry; only the first is a keyframe",
         {{Cat({WholeOfMany(a, 1, 200), WholeOfMany(b, 2, 240), WholeOfMany(c, 3, 0x12345)}), 200, true}},
         {{200, true, {0}, a}, {240, false, {0}, b}, {0x12345, false, {0}, c}},
         0},
        {"a single last fragment, as ffmpeg writes", {{Fragment(true, 1, 10, 0, 0, a), 0, true}}, {{0, true, {0}, a}}, 0},
        {"three fragments over three packets take the first packet's time and flag",
         {{Fragment(false, 1, 22, 0, 5, a), 100, true},
          {Fragment(false, 2, 22, 10, 5, b), 110, false},
          {Fragment(true, 3, 22, 0, 5, c), 120, false}},
         {{100, true, {0, 10, 17}, Cat({a, b, c})}},
         0},
        {"a last fragment followed by a whole frame in one packet",
         {{Fragment(false, 1, 15, 0, 1, a), 0, true}, {Cat({Fragment(true, 2, 15, 0, 1, c), WholeOfMany(b, 2)}), 40, false}},
         {{0, true, {0, 10}, Cat({a, c})}, {0, false, {0}, b}},
         0},
        {"a frame whose sequence changes before its last fragment is dropped",
         {{Fragment(false, 1, 15, 0, 1, a), 0, true}, {Fragment(true, 1, 7, 0, 2, b), 40, false}},
         {{40, false, {0}, b}},
         1},
        {"a frame whose first fragment was lost is dropped",
         {{Fragment(true, 2, 15, 0, 1, c), 0, true}, {Whole(b), 40, false}},
         {{40, false, {0}, b}},
         1},
        {"a frame whose middle fragment was lost is dropped",
         {{Fragment(false, 1, 22, 0, 5, a), 100, true}, {Fragment(true, 3, 22, 0, 5, c), 120, false}, {Whole(b), 160, false}},
         {{160, false, {0}, b}},
         1},
        {"a frame whose last fragment was lost is dropped when the next begins",
         {{Fragment(false, 1, 22, 0, 5, a), 100, true}, {Fragment(false, 2, 22, 10, 5, b), 110, false},
          {Fragment(true, 1, 10, 0, 6, a), 200, true}},
         {{200, true, {0}, a}},
         1},
        {"overlapping fragments give no frame",
         {{Fragment(false, 1, 15, 0, 1, a), 0, true}, {Fragment(false, 2, 15, 5, 1, c), 10, false},
          {Fragment(true, 3, 15, 0, 1, c), 20, false}},
         {},
         1},
        {"a fragment overlapping a later one gives no frame, though the lengths add up to it",
         {{Fragment(false, 1, 17, 5, 1, a), 0, true}, {Fragment(false, 2, 17, 0, 1, b), 10, false}},
         {},
         1},
        {"a zero-length last fragment does not complete a frame",
         {{Fragment(false, 1, 22, 0, 5, a), 100, true}, {Fragment(true, 2, 22, 0, 5, Bytes{}), 110, false}},
         {},
         1},
        {"a frame still waiting at the end of the stream is dropped",
         {{Fragment(false, 1, 22, 0, 5, a), 100, true}},
         {},
         1},
        {"lengths of 16 KiB and more",
         {{Fragment(false, 1, uint32_t(big.size()), 0, 9, bigHead), 0, true},
          {Fragment(true, 2, uint32_t(big.size()), 0, 9, bigTail), 10, false}},
         {{0, true, {0, 0x2000}, big}},
         0},
        // Bytes 9 and 14 to 15: one byte covered twice, one not at all, and the lengths add up.
        {"a fragment overlapping an earlier one by a single byte gives no frame",
         {{Fragment(false, 1, 16, 0, 1, a), 0, true}, {Fragment(false, 2, 16, 9, 1, Filled(5, 0x30)), 10, false},
          {Fragment(true, 3, 16, 0, 1, Filled(1, 0x50)), 20, false}},
         {},
         1},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        rm::VideoFrameAssembler assembler;
        std::vector<rm::VideoFrame> frames;
        for (const Packet& packet : test.packets) {
            // An empty string means no fault. Lost and overlapping fragments are not faults; they
            // show only in the dropped count.
            EXPECT_EQ(assembler.AddPacket(packet.payload.data(), packet.payload.size(), packet.timeMs, packet.keyframe,
                                          frames),
                      "");
        }
        // Must come before the count is read: a frame still waiting for fragments is counted as
        // dropped only here.
        assembler.Finish();
        EXPECT_EQ(assembler.DroppedFrames(), test.dropped);
        // Stops on a mismatch, since the loop below indexes both lists by the same i.
        ASSERT_EQ(frames.size(), test.frames.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            const rm::VideoFrame& frame = frames[i];
            const Expected& want = test.frames[i];
            EXPECT_EQ(frame.timeMs, want.timeMs);
            EXPECT_EQ(frame.keyframe, want.keyframe);
            // byte 0 = segments - 1, then {1, offset} as little-endian words, then the payload.
            Bytes layout{uint8_t(want.offsets.size() - 1)};
            for (uint32_t offset : want.offsets) {
                // For offsets 0, 10 and 17 the first byte is 2, three 8-byte entries follow and
                // the payload starts at byte 25.
                layout.insert(layout.end(), {1, 0, 0, 0, uint8_t(offset), uint8_t(offset >> 8), uint8_t(offset >> 16),
                                             uint8_t(offset >> 24)});
            }
            layout.insert(layout.end(), want.payload.begin(), want.payload.end());
            EXPECT_EQ(frame.packet, layout);
        }
    }
}

TEST(VideoFrameAssembler, ContradictoryPiecesEndTheirPacket) {
    const Bytes a = Filled(10, 0x10), b = Filled(7, 0x60);
    // Each payload contradicts itself in one way: a length of 50 or 30 with 10 bytes left, a
    // 10-byte fragment of a 5-byte frame, or bytes 8 to 17 of a 12-byte frame. The cut header ends
    // inside a two-byte number. The fault text is matched as a substring.
    const struct {
        const char* name;
        Bytes payload;
        const char* fault;
    } cases[] = {
        {"whole frame longer than its packet", Cat({{0xC0}, Var(50), Var(0), {1}, a}), "runs past its packet"},
        {"last fragment longer than its packet", Cat({{0x80, 0x81}, Var(40), Var(30), {0}, a}), "runs past its packet"},
        {"last fragment larger than its frame", Cat({{0x80, 0x81}, Var(5), Var(10), {0}, a}), "larger"},
        {"fragment outside its frame", Fragment(false, 1, 12, 8, 0, a), "outside its frame"},
        {"frame of zero bytes", Cat({{0x00, 0x81}, Var(0), Var(0), {0}, a}), "a frame of 0 bytes"},
        {"frame larger than 128 fragments can carry", Fragment(false, 1, 128 * 0xFFFF + 1, 0, 0, a), "a frame of"},
        {"piece header cut short", Bytes{0x00, 0x81, 0x40}, "cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rm::VideoFrameAssembler assembler;
        std::vector<rm::VideoFrame> frames;
        // A whole frame before the bad piece comes through; the partial frame it hit is dropped.
        const Bytes first = Fragment(false, 1, 30, 0, 4, a);
        EXPECT_EQ(assembler.AddPacket(first.data(), first.size(), 0, true, frames), "");
        const Bytes payload = Cat({WholeOfMany(b, 3, 40), c.payload});
        const std::string fault = assembler.AddPacket(payload.data(), payload.size(), 40, false, frames);
        EXPECT_NE(fault.find(c.fault), std::string::npos) << fault;
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].timeMs, 40u);
        assembler.Finish();
        // Only the partial frame counts; the bad piece adds no drop of its own.
        EXPECT_EQ(assembler.DroppedFrames(), 1u);
    }
}

TEST(VideoFrameAssembler, FirstFragmentsOfHugeFramesHoldOnlyWhatArrives) {
    // Each packet opens a frame of almost 8 MiB (the most 128 fragments can carry) with ten
    // bytes and the next ends it with an empty last fragment: no frame, each counted, and
    // nothing allocated for the declared sizes.
    rm::VideoFrameAssembler assembler;
    std::vector<rm::VideoFrame> frames;
    const Bytes a = Filled(10, 1);
    for (uint32_t i = 0; i < 20000; ++i) {
        // 8388480 bytes, the largest total accepted; the test above has one byte more refused.
        // Over the whole loop the declared sizes come to about 168 GB.
        const uint32_t total = 128 * 0xFFFF;
        const Bytes first = Fragment(false, 1, total, 0, uint8_t(i), a);
        // Fragment 2 with length 0, which places it at the very end of the frame. The sequence
        // wraps after 256 frames, but neighbouring frames still differ.
        const Bytes last = Cat({{0x80, 0x82}, Var(total), Var(0), {uint8_t(i)}});
        ASSERT_EQ(assembler.AddPacket(first.data(), first.size(), i, true, frames), "");
        ASSERT_EQ(assembler.AddPacket(last.data(), last.size(), i, false, frames), "");
    }
    EXPECT_TRUE(frames.empty());
    // Finish is not called here, so each frame must have been counted as its last fragment
    // arrived.
    EXPECT_EQ(assembler.DroppedFrames(), 20000u);
}

}  // namespace
