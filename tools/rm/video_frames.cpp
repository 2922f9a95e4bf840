#include "tools/rm/video_frames.h"

#include <cstring>
#include <string>

#include "tools/rm/big_endian_reader.h"
#include "tools/rm/rm_error.h"

namespace rm {
namespace {

// A u16 w; with bit 14 set the value is its low 14 bits, else a second u16 follows and the
// value is ((w & 0x3FFF) << 16) | second.
uint32_t VariableLength(BigEndianReader& in) {
    const uint16_t first = in.U16();
    if (first & 0x4000) return first & 0x3FFF;
    return (uint32_t(first & 0x3FFF) << 16) | in.U16();
}

void PutLittle32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(uint8_t(value >> shift));
}

// Frames larger than this are taken as damage, not allocated.
constexpr uint32_t kMaxFrameBytes = 64u << 20;

}  // namespace

uint32_t VideoFrame::SegmentOffset(size_t index) const {
    const uint8_t* p = packet.data() + 1 + 8 * index + 4;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void VideoFrameAssembler::Reset() {
    if (partial_) ++dropped_;
    partial_ = false;
    payload_.clear();
    segments_.clear();
    filled_ = 0;
}

void VideoFrameAssembler::Emit(std::vector<VideoFrame>& out, const uint8_t* payload, size_t size, uint32_t timeMs,
                               bool keyframe) {
    VideoFrame frame;
    frame.timeMs = timeMs;
    frame.keyframe = keyframe;
    const std::vector<uint32_t> single{0};
    const std::vector<uint32_t>& segments = payload == nullptr ? segments_ : single;
    frame.packet.reserve(1 + 8 * segments.size() + size);
    frame.packet.push_back(uint8_t(segments.size() - 1));
    for (uint32_t offset : segments) {
        PutLittle32(frame.packet, 1);
        PutLittle32(frame.packet, offset);
    }
    const uint8_t* bytes = payload == nullptr ? payload_.data() : payload;
    frame.packet.insert(frame.packet.end(), bytes, bytes + size);
    out.push_back(std::move(frame));
}

void VideoFrameAssembler::AddPacket(const uint8_t* data, size_t size, uint32_t timeMs, bool keyframe,
                                    std::vector<VideoFrame>& out) {
    const std::string what = "video packet at " + std::to_string(timeMs) + " ms";
    BigEndianReader in(data, size, what.c_str());
    while (in.Remaining() > 0) {
        const uint8_t head = in.U8();
        const int type = head >> 6;
        if (type == 1) {
            // A whole frame running to the end of the packet.
            in.U8();
            Reset();
            const size_t length = in.Remaining();
            Emit(out, in.Bytes(length), length, timeMs, keyframe);
            continue;
        }
        if (type == 3) {
            // A whole frame; more pieces may follow.
            const uint32_t length = VariableLength(in);
            VariableLength(in);
            in.U8();
            Reset();
            if (length > in.Remaining()) {
                throw RmError(what + ": a whole frame of " + std::to_string(length) + " bytes runs past the packet (" +
                              std::to_string(in.Remaining()) + " left)");
            }
            Emit(out, in.Bytes(length), length, timeMs, keyframe);
            continue;
        }
        // Types 0 and 2: one fragment of a frame; type 2 is the frame's last.
        const uint8_t number = in.U8() & 0x7F;
        const uint32_t total = VariableLength(in);
        const uint32_t offsetField = VariableLength(in);
        const uint8_t sequence = in.U8();
        if (total == 0 || total > kMaxFrameBytes) {
            throw RmError(what + ": a fragment declares a frame of " + std::to_string(total) + " bytes");
        }
        size_t length;
        uint32_t offset;
        if (type == 2) {
            // The offset field of the last fragment is its size, counted from the frame's end.
            length = offsetField;
            if (offsetField > total) {
                throw RmError(what + ": the last fragment is larger (" + std::to_string(offsetField) +
                              ") than its frame (" + std::to_string(total) + ")");
            }
            offset = total - offsetField;
            if (length > in.Remaining()) {
                throw RmError(what + ": the last fragment of " + std::to_string(length) + " bytes runs past the packet");
            }
        } else {
            length = in.Remaining();
            offset = offsetField;
        }
        if (partial_ && (sequence != sequence_ || total != payload_.size() || number == 1)) Reset();
        if (!partial_) {
            if (number != 1 && !(type == 2 && offset == 0)) {
                // The frame's first fragment was lost: nothing to build on.
                ++dropped_;
                in.Skip(length);
                continue;
            }
            partial_ = true;
            payload_.assign(total, 0);
            segments_.clear();
            filled_ = 0;
            sequence_ = sequence;
            timeMs_ = timeMs;
            keyframe_ = keyframe;
        }
        if (uint64_t(offset) + length > total) {
            throw RmError(what + ": a fragment of " + std::to_string(length) + " bytes at " + std::to_string(offset) +
                          " lies outside its frame of " + std::to_string(total) + " bytes");
        }
        if (segments_.size() >= kMaxSegments) {
            throw RmError(what + ": a frame arrives in more than " + std::to_string(kMaxSegments) + " fragments");
        }
        std::memcpy(payload_.data() + offset, in.Bytes(length), length);
        segments_.push_back(offset);
        filled_ += length;
        if (type == 2) {
            Emit(out, nullptr, payload_.size(), timeMs_, keyframe_);
            partial_ = false;
            payload_.clear();
            segments_.clear();
        }
    }
}

}  // namespace rm
