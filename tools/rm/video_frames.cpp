// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rm/video_frames.h"

#include <algorithm>
#include <cstring>

#include "tools/rm/field_reader.h"
#include "tools/rm/rm_error.h"

namespace rm {
namespace {

// A u16 w; with bit 14 set the value is its low 14 bits, else a second u16 follows and the
// value is ((w & 0x3FFF) << 16) | second.
uint32_t VariableLength(FieldReader& in) {
    const uint16_t first = in.U16();
    if (first & 0x4000) return first & 0x3FFF;
    return (uint32_t(first & 0x3FFF) << 16) | in.U16();
}

void PutLittle32(uint8_t* out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out[i] = uint8_t(value >> (8 * i));
}

// Fragment numbers have 7 bits and number 1 starts a frame, so a frame comes in at most 128
// fragments of at most one packet's payload each: a larger one cannot arrive, and its
// declaration is damage.
constexpr uint32_t kMaxFragments = 128;
constexpr uint32_t kMaxFrameBytes = kMaxFragments * 0xFFFF;

// The plug-in's layout for a frame of `segments` segments around `payloadBytes` bytes.
std::vector<uint8_t> Layout(const std::vector<uint32_t>& offsets, size_t payloadBytes) {
    std::vector<uint8_t> packet(1 + 8 * offsets.size() + payloadBytes);
    packet[0] = uint8_t(offsets.size() - 1);
    for (size_t i = 0; i < offsets.size(); ++i) {
        PutLittle32(&packet[1 + 8 * i], 1);
        PutLittle32(&packet[5 + 8 * i], offsets[i]);
    }
    return packet;
}

void EmitWhole(std::vector<VideoFrame>& out, const uint8_t* bytes, size_t size, uint32_t timeMs, bool keyframe) {
    VideoFrame frame;
    frame.timeMs = timeMs;
    frame.keyframe = keyframe;
    frame.packet = Layout({0}, size);
    if (size > 0) std::memcpy(frame.packet.data() + 9, bytes, size);
    out.push_back(std::move(frame));
}

}  // namespace

uint32_t VideoFrame::SegmentOffset(size_t index) const {
    const uint8_t* p = packet.data() + 1 + 8 * index + 4;
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

void VideoFrameAssembler::Drop() {
    if (partial_) ++dropped_;
    partial_ = false;
    abandoned_ = false;
    received_.clear();
    fragments_.clear();
    coveredBytes_ = 0;
}

void VideoFrameAssembler::Abandon() {
    const bool had = partial_;
    Drop();
    abandoned_ = had;
}

bool VideoFrameAssembler::Insert(uint32_t offset, const uint8_t* bytes, uint32_t length) {
    if (length == 0) return true;  // covers nothing
    const auto next = std::lower_bound(fragments_.begin(), fragments_.end(), offset,
                                       [](const Fragment& f, uint32_t at) { return f.offset < at; });
    if (next != fragments_.end() && next->offset < offset + length) return false;
    if (next != fragments_.begin() && std::prev(next)->offset + std::prev(next)->length > offset) return false;
    fragments_.insert(next, Fragment{offset, length, received_.size()});
    received_.insert(received_.end(), bytes, bytes + length);
    coveredBytes_ += length;
    return true;
}

bool VideoFrameAssembler::Covered() const {
    // The fragments are sorted and disjoint inside the frame: their bytes add up to it exactly
    // when there is no gap.
    return coveredBytes_ == total_;
}

void VideoFrameAssembler::EmitPartial(std::vector<VideoFrame>& out) {
    std::vector<uint32_t> offsets;
    offsets.reserve(fragments_.size());
    for (const Fragment& f : fragments_) offsets.push_back(f.offset);
    VideoFrame frame;
    frame.timeMs = timeMs_;
    frame.keyframe = keyframe_;
    frame.packet = Layout(offsets, total_);
    uint8_t* payload = frame.packet.data() + 1 + 8 * offsets.size();
    for (const Fragment& f : fragments_) std::memcpy(payload + f.offset, received_.data() + f.at, f.length);
    out.push_back(std::move(frame));
    partial_ = false;
    received_.clear();
    fragments_.clear();
    coveredBytes_ = 0;
}

std::string VideoFrameAssembler::AddWhole(int type, FieldReader& in, uint32_t timeMs, bool key,
                                          std::vector<VideoFrame>& out) {
    if (type == 1) {
        // A whole frame running to the end of the packet.
        in.U8();
        Drop();
        const size_t length = in.Remaining();
        EmitWhole(out, in.Bytes(length), length, timeMs, key);
        return std::string();
    }
    // A whole frame with its own time; more pieces may follow.
    const uint32_t length = VariableLength(in);
    const uint32_t ownTime = VariableLength(in);
    in.U8();
    Drop();
    if (length > in.Remaining()) {
        return "a whole frame of " + std::to_string(length) + " bytes runs past its packet (" +
               std::to_string(in.Remaining()) + " left)";
    }
    EmitWhole(out, in.Bytes(length), length, ownTime, key);
    return std::string();
}

std::string VideoFrameAssembler::AddFragment(int type, FieldReader& in, uint32_t timeMs, bool key,
                                             std::vector<VideoFrame>& out) {
    // Types 0 and 2: one fragment of a frame; type 2 is the frame's last.
    const uint8_t number = in.U8() & 0x7F;
    const uint32_t total = VariableLength(in);
    const uint32_t offsetField = VariableLength(in);
    const uint8_t sequence = in.U8();
    if (total == 0 || total > kMaxFrameBytes) {
        Drop();
        return "a fragment declares a frame of " + std::to_string(total) + " bytes";
    }
    uint32_t length, offset;
    if (type == 2) {
        // The offset field of the last fragment is its size, counted from the frame's end.
        if (offsetField > total) {
            Drop();
            return "the last fragment is larger (" + std::to_string(offsetField) + ") than its frame (" +
                   std::to_string(total) + ")";
        }
        if (offsetField > in.Remaining()) {
            Drop();
            return "the last fragment of " + std::to_string(offsetField) + " bytes runs past its packet";
        }
        length = offsetField;
        offset = total - offsetField;
    } else {
        length = uint32_t(in.Remaining());
        offset = offsetField;
    }
    const bool sameFrame = sequence == sequence_ && total == total_ && number != 1;
    if (abandoned_ && sameFrame) {
        in.Skip(length);
        return std::string();
    }
    abandoned_ = false;
    if (partial_ && !sameFrame) Drop();
    if (uint64_t(offset) + length > total) {
        Drop();
        return "a fragment of " + std::to_string(length) + " bytes at " + std::to_string(offset) +
               " lies outside its frame of " + std::to_string(total) + " bytes";
    }
    if (!partial_ && length == 0) return std::string();  // carries nothing, starts nothing
    if (!partial_) {
        partial_ = true;
        total_ = total;
        sequence_ = sequence;
        timeMs_ = timeMs;
        keyframe_ = key;
    }
    const uint8_t* bytes = in.Bytes(length);
    if (fragments_.size() >= kMaxFragments || !Insert(offset, bytes, length)) {
        Abandon();  // more fragments than a frame can have, or two covering the same bytes
        return std::string();
    }
    if (Covered()) {
        EmitPartial(out);
    } else if (type == 2) {
        Drop();  // the last fragment came and a fragment before it did not
    }
    return std::string();
}

std::string VideoFrameAssembler::AddPacket(const uint8_t* data, size_t size, uint32_t timeMs, bool keyframe,
                                           std::vector<VideoFrame>& out) {
    FieldReader in(data, size, "a piece header");
    // Only the packet's first piece takes its keyframe flag: a frame behind another in the
    // same packet is not a keyframe (as ffmpeg's demuxer has it).
    bool firstPiece = true;
    try {
        while (in.Remaining() > 0) {
            const bool key = keyframe && firstPiece;
            firstPiece = false;
            const int type = in.U8() >> 6;
            const std::string fault =
                type == 1 || type == 3 ? AddWhole(type, in, timeMs, key, out) : AddFragment(type, in, timeMs, key, out);
            if (!fault.empty()) return fault;
        }
    } catch (const RmError& error) {
        Drop();
        return error.what();
    }
    return std::string();
}

}  // namespace rm
