// RealVideo frames rebuilt from the pieces that packets carry, in the layout the plug-in takes:
// byte 0 = segment count - 1, then per segment two u32 little-endian words {1, offset of the
// segment in the payload}, then the payload.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rm {

constexpr size_t kMaxSegments = 256;  // the count travels in one byte

struct VideoFrame {
    std::vector<uint8_t> packet;  // segment table and payload, ready for DecodeSample
    uint32_t timeMs = 0;          // of the packet that carried the frame's first piece
    bool keyframe = false;        // likewise
    size_t SegmentCount() const { return packet.empty() ? 0 : size_t(packet[0]) + 1; }
    size_t PayloadSize() const { return packet.size() - 1 - 8 * SegmentCount(); }
    uint32_t SegmentOffset(size_t index) const;
};

class VideoFrameAssembler {
public:
    // Takes one packet's payload and appends the frames it completes. Throws RmError for a
    // piece that contradicts itself (a length past the packet, a fragment outside its frame).
    void AddPacket(const uint8_t* data, size_t size, uint32_t timeMs, bool keyframe, std::vector<VideoFrame>& out);
    // Partial frames dropped so far (a new frame began before the last fragment arrived).
    uint32_t DroppedFrames() const { return dropped_; }
    // Forgets a partial frame, counting it as dropped.
    void Reset();

private:
    void Emit(std::vector<VideoFrame>& out, const uint8_t* payload, size_t size, uint32_t timeMs, bool keyframe);

    bool partial_ = false;
    std::vector<uint8_t> payload_;
    std::vector<uint32_t> segments_;
    size_t filled_ = 0;
    uint8_t sequence_ = 0;
    uint32_t timeMs_ = 0;
    bool keyframe_ = false;
    uint32_t dropped_ = 0;
};

}  // namespace rm
