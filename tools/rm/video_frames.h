// SPDX-License-Identifier: LGPL-2.1-or-later
// RealVideo frames rebuilt from the pieces that packets carry, in the layout the plug-in takes:
// byte 0 = segment count - 1, then per segment two u32 little-endian words {1, offset of the
// segment in the payload}, then the payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace rm {

class FieldReader;

constexpr size_t kMaxSegments = 256;  // the count travels in one byte

struct VideoFrame {
    std::vector<uint8_t> packet;  // segment table and payload, ready for DecodeSample
    // Of the packet that carried the frame's first piece (the keyframe flag likewise, for the
    // packet's first piece only); a whole frame sharing its packet with others (a piece of
    // type 3) has its own time, the second field of its piece header, in milliseconds.
    uint32_t timeMs = 0;
    bool keyframe = false;
    size_t SegmentCount() const { return packet.empty() ? 0 : size_t(packet[0]) + 1; }
    size_t PayloadSize() const { return packet.size() - 1 - 8 * SegmentCount(); }
    uint32_t SegmentOffset(size_t index) const;
};

// Holds the fragments of at most one frame, as received (memory grows only with the bytes that
// arrive), and emits the frame once they cover it without gaps or overlaps.
class VideoFrameAssembler {
public:
    // Takes one packet's payload and appends the frames it completes. A piece that contradicts
    // itself (cut short, a length past the packet, a fragment outside its frame) ends the
    // packet: the frame it belongs to is dropped, and the returned text says what was wrong
    // (empty for a sound packet).
    std::string AddPacket(const uint8_t* data, size_t size, uint32_t timeMs, bool keyframe, std::vector<VideoFrame>& out);
    // The end of the stream: a frame still waiting for fragments is dropped.
    void Finish() { Drop(); }
    // Frames dropped so far because a fragment (first, middle or last) never came, or the
    // fragments overlapped or contradicted one another.
    uint32_t DroppedFrames() const { return dropped_; }

private:
    struct Fragment {
        uint32_t offset;  // in the frame
        uint32_t length;
        size_t at;        // in received_
    };
    // One piece, its header byte read: a whole frame (types 1 and 3) or a fragment (0 and 2).
    // The text of what was wrong with it, empty for a sound piece.
    std::string AddWhole(int type, FieldReader& in, uint32_t timeMs, bool key, std::vector<VideoFrame>& out);
    std::string AddFragment(int type, FieldReader& in, uint32_t timeMs, bool key, std::vector<VideoFrame>& out);
    void Drop();
    // Drops the frame in progress for contradicting itself; its further fragments are ignored.
    void Abandon();
    // Adds one fragment of the frame in progress; false when it overlaps one already there.
    bool Insert(uint32_t offset, const uint8_t* bytes, uint32_t length);
    bool Covered() const;
    void EmitPartial(std::vector<VideoFrame>& out);

    bool partial_ = false;
    uint32_t total_ = 0;
    uint8_t sequence_ = 0;
    uint32_t timeMs_ = 0;
    bool keyframe_ = false;
    std::vector<uint8_t> received_;     // fragment bytes in arrival order
    std::vector<Fragment> fragments_;   // by offset, none overlapping
    uint64_t coveredBytes_ = 0;
    bool abandoned_ = false;  // the fragments of the frame sequence_/total_ are ignored
    uint32_t dropped_ = 0;
};

}  // namespace rm
