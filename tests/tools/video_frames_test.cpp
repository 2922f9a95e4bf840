// RealVideo frame reassembly from hand-made pieces: the four piece types, frames split across
// packets and sharing one, lost and contradictory fragments.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tools/rm/rm_error.h"
#include "tools/rm/video_frames.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes Var(uint32_t value) {
    if (value < 0x4000) return {uint8_t(0x40 | (value >> 8)), uint8_t(value)};
    return {uint8_t(value >> 24), uint8_t(value >> 16), uint8_t(value >> 8), uint8_t(value)};
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
    return out;
}

Bytes Filled(size_t size, uint8_t first) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(first + i);
    return bytes;
}

// Type 0 (not last) or 2 (last) fragment number `number` of a `total`-byte frame.
Bytes Fragment(bool last, uint8_t number, uint32_t total, uint32_t offset, uint8_t sequence, const Bytes& data) {
    return Cat({{uint8_t(last ? 0x80 : 0x00), uint8_t(0x80 | number)}, Var(total),
                Var(last ? uint32_t(data.size()) : offset), {sequence}, data});
}
Bytes Whole(const Bytes& data) { return Cat({{0x40, 0x00}, data}); }
Bytes WholeOfMany(const Bytes& data, uint8_t sequence) {
    return Cat({{0xC0}, Var(uint32_t(data.size())), Var(0), {sequence}, data});
}

struct Packet {
    Bytes payload;
    uint32_t timeMs;
    bool keyframe;
};

struct Expected {
    uint32_t timeMs;
    bool keyframe;
    std::vector<uint32_t> offsets;
    Bytes payload;
};

struct Case {
    const char* name;
    std::vector<Packet> packets;
    std::vector<Expected> frames;
    uint32_t dropped;
};

TEST(VideoFrameAssembler, BuildsTheSegmentTableLayout) {
    const Bytes a = Filled(10, 0x10), b = Filled(7, 0x60), c = Filled(5, 0xA0);
    const Bytes big = Filled(0x4100, 3);  // needs the two-word length form
    const Bytes bigHead(big.begin(), big.begin() + 0x2000), bigTail(big.begin() + 0x2000, big.end());
    const Case cases[] = {
        {"whole frame to the end of the packet", {{Whole(a), 40, true}}, {{40, true, {0}, a}}, 0},
        {"two whole frames sharing a packet",
         {{Cat({WholeOfMany(a, 1), WholeOfMany(b, 2)}), 80, false}},
         {{80, false, {0}, a}, {80, false, {0}, b}},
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
         {{0, true, {0, 10}, Cat({a, c})}, {40, false, {0}, b}},
         0},
        {"a frame whose sequence changes before its last fragment is dropped",
         {{Fragment(false, 1, 15, 0, 1, a), 0, true}, {Fragment(true, 1, 7, 0, 2, b), 40, false}},
         {{40, false, {0}, b}},
         1},
        {"a frame whose first fragment was lost is dropped",
         {{Fragment(true, 2, 15, 0, 1, c), 0, true}, {Whole(b), 40, false}},
         {{40, false, {0}, b}},
         1},
        {"lengths of 16 KiB and more",
         {{Fragment(false, 1, uint32_t(big.size()), 0, 9, bigHead), 0, true},
          {Fragment(true, 2, uint32_t(big.size()), 0, 9, bigTail), 10, false}},
         {{0, true, {0, 0x2000}, big}},
         0},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        rm::VideoFrameAssembler assembler;
        std::vector<rm::VideoFrame> frames;
        for (const Packet& packet : test.packets) {
            assembler.AddPacket(packet.payload.data(), packet.payload.size(), packet.timeMs, packet.keyframe, frames);
        }
        EXPECT_EQ(assembler.DroppedFrames(), test.dropped);
        ASSERT_EQ(frames.size(), test.frames.size());
        for (size_t i = 0; i < frames.size(); ++i) {
            const rm::VideoFrame& frame = frames[i];
            const Expected& want = test.frames[i];
            EXPECT_EQ(frame.timeMs, want.timeMs);
            EXPECT_EQ(frame.keyframe, want.keyframe);
            // byte 0 = segments - 1, then {1, offset} as little-endian words, then the payload.
            Bytes layout{uint8_t(want.offsets.size() - 1)};
            for (uint32_t offset : want.offsets) {
                layout.insert(layout.end(), {1, 0, 0, 0, uint8_t(offset), uint8_t(offset >> 8), uint8_t(offset >> 16),
                                             uint8_t(offset >> 24)});
            }
            layout.insert(layout.end(), want.payload.begin(), want.payload.end());
            EXPECT_EQ(frame.packet, layout);
        }
    }
}

TEST(VideoFrameAssembler, ContradictoryPiecesAreRejected) {
    const Bytes a = Filled(10, 0x10);
    const struct {
        const char* name;
        Bytes payload;
    } cases[] = {
        {"whole frame longer than its packet", Cat({{0xC0}, Var(50), Var(0), {1}, a})},
        {"last fragment longer than its packet", Cat({{0x80, 0x81}, Var(40), Var(30), {0}, a})},
        {"last fragment larger than its frame", Cat({{0x80, 0x81}, Var(5), Var(10), {0}, a})},
        {"fragment outside its frame", Fragment(false, 1, 12, 8, 0, a)},
        {"frame of zero bytes", Cat({{0x00, 0x81}, Var(0), Var(0), {0}, a})},
        {"piece header cut short", Bytes{0x00, 0x81, 0x40}},
    };
    for (const auto& c : cases) {
        rm::VideoFrameAssembler assembler;
        std::vector<rm::VideoFrame> frames;
        EXPECT_THROW(assembler.AddPacket(c.payload.data(), c.payload.size(), 0, true, frames), rm::RmError) << c.name;
    }
}

}  // namespace
