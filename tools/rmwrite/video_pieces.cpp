// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rmwrite/video_pieces.h"

#include <algorithm>
#include <stdexcept>

namespace rmwrite {
namespace {

// Turns coded video frames into packet payloads for stream 0. A frame either becomes one whole
// piece or is spread over several packets, each opening with a type and count byte, a fragment
// number, the total size, a position field and the sequence byte. Sizes, offsets and times go
// through PutVariableLength, which uses two bytes below 0x4000 and four otherwise.
void PutVariableLength(std::vector<uint8_t>& out, uint32_t value) {
    if (value < 0x4000) {
        // The 0x4000 bit marks the short form: 300 is written as 0x412C.
        PutBig16(out, uint16_t(0x4000 | value));
    } else {
        // The long form is recognized by its two clear top bits, which leaves 30 for the value.
        // Piece times are bound by this limit too.
        if (value >= (1u << 30)) throw std::length_error("a video frame is too large");
        PutBig16(out, uint16_t(value >> 16));
        PutBig16(out, uint16_t(value));
    }
}

}  // namespace

void PutWholePiece(std::vector<uint8_t>& payload, const std::vector<uint8_t>& frame, uint8_t sequence, bool alone,
                   uint32_t timeMs) {
    if (alone) {
        // No length is stored, so nothing may be appended to this payload afterwards.
        payload.insert(payload.end(), {0x40, sequence});
    } else {
        payload.push_back(0xC0);
        PutVariableLength(payload, uint32_t(frame.size()));
        PutVariableLength(payload, timeMs);
        payload.push_back(sequence);
    }
    payload.insert(payload.end(), frame.begin(), frame.end());
}

void PacketizeFrame(const std::vector<uint8_t>& frame, uint32_t index, uint32_t timeMs, size_t maxPiece,
                    std::vector<OutPacket>& out) {
    // Wraps after 255, so frames 0 and 256 share a sequence number.
    const uint8_t sequence = uint8_t(index);
    if (frame.size() <= maxPiece) {
        OutPacket packet{0, timeMs, true, {}};
        PutWholePiece(packet.payload, frame, sequence, index % 2 == 0, timeMs);
        out.push_back(std::move(packet));
        return;
    }
    // Rounds up: 14000 bytes at a maxPiece of 6000 make 3 fragments. maxPiece must not be zero
    // here.
    const size_t pieces = (frame.size() + maxPiece - 1) / maxPiece;
    // The count shares its byte with the two type bits, leaving six bits for it.
    if (pieces > 63) throw std::length_error("a video frame needs too many fragments");
    for (size_t p = 0; p < pieces; ++p) {
        const size_t offset = p * maxPiece;
        const size_t length = std::min(maxPiece, frame.size() - offset);
        const bool last = p + 1 == pieces;
        OutPacket packet{0, timeMs, true, {}};
        packet.payload.push_back(uint8_t((last ? 0x80 : 0x00) | pieces));
        packet.payload.push_back(uint8_t(0x80 | (p + 1)));
        PutVariableLength(packet.payload, uint32_t(frame.size()));
        // For that 14000-byte frame the three fragments carry 0, 6000 and then 2000, the last
        // being a length and not the offset 12000.
        PutVariableLength(packet.payload, uint32_t(last ? length : offset));
        packet.payload.push_back(sequence);
        packet.payload.insert(packet.payload.end(), frame.begin() + offset, frame.begin() + offset + length);
        out.push_back(std::move(packet));
    }
}

void PacketizeSlices(const std::vector<std::vector<uint8_t>>& slices, uint32_t index, uint32_t timeMs, bool keyframe,
                     std::vector<OutPacket>& out) {
    const uint8_t sequence = uint8_t(index);
    if (slices.size() == 1) {
        OutPacket packet{0, timeMs, keyframe, {}};
        PutWholePiece(packet.payload, slices[0], sequence, true, timeMs);
        out.push_back(std::move(packet));
        return;
    }
    // Half the count must fit in six bits and the fragment number in seven; 127 is the largest
    // that satisfies both. An empty list passes and produces no packets.
    if (slices.size() > 127) throw std::length_error("a video frame has too many slices");
    size_t total = 0;
    for (const auto& s : slices) total += s.size();
    size_t offset = 0;
    for (size_t p = 0; p < slices.size(); ++p) {
        const bool last = p + 1 == slices.size();
        OutPacket packet{0, timeMs, keyframe, {}};
        // The low six bits give the slice table's capacity as 2n + 1 entries.
        packet.payload.push_back(uint8_t((last ? 0x80 : 0x00) | (slices.size() / 2)));
        packet.payload.push_back(uint8_t(0x80 | (p + 1)));
        PutVariableLength(packet.payload, uint32_t(total));
        // A middle fragment carries its offset; the last one its length, which the demuxer
        // takes as a bound.
        PutVariableLength(packet.payload, uint32_t(last ? slices[p].size() : offset));
        packet.payload.push_back(sequence);
        packet.payload.insert(packet.payload.end(), slices[p].begin(), slices[p].end());
        offset += slices[p].size();
        out.push_back(std::move(packet));
    }
}

}  // namespace rmwrite
