// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rm/packet_reader.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "common/big_endian.h"
#include "tools/rm/rm_error.h"

namespace rm {
namespace {

// Walks the DATA chunks in order and hands out one packet for each call of Next, going on behind
// damaged stretches. Next opens and closes chunks with StartChunk and EndChunk, tests the header
// at position_ with Check, and lets Resync find the next believable header when that fails. All
// file bytes come through Window, whose one buffer is shifted and refilled, so a packet's payload
// pointer holds only until the following call of Next. Report counts each stretch and tells the
// listener.
constexpr size_t kHeaderV0 = 12;
constexpr size_t kHeaderV1 = 13;
constexpr size_t kMaxPacket = 0xFFFF;
// A packet, and the header behind it that confirms a resynchronisation.
constexpr size_t kLookahead = kMaxPacket + kHeaderV1;
// Must stay above the largest view asked for, which is Resync's 65535 + 13 + 13 bytes, since
// Window cannot supply more than the buffer holds.
constexpr size_t kBufferBytes = 1u << 20;

}  // namespace

// Parse fills the fields in reading order and stops at the first fault, so later fields may be
// unset; after a Version fault only version is meaningful.
struct PacketReader::Header {
    uint16_t version = 0;
    uint16_t length = 0;
    uint16_t stream = 0;
    size_t size = 0;  // of the header itself
};

PacketReader::PacketReader(const RmFile& file, DamageListener onDamage) : file_(file), onDamage_(std::move(onDamage)) {
    const uint64_t size = file.Source().Size();
    // A file smaller than the buffer fits in it whole.
    buffer_.resize(size_t(std::max<uint64_t>(1, std::min<uint64_t>(kBufferBytes, size))));
}

// Returns a pointer to the byte at offset and sets available to the bytes usable there, fewer than
// count near the file's end. A call may move the buffer's contents, which makes earlier pointers
// stale. With 1048576 bytes buffered from 0, asking for 13 at 1048570 moves the last 6 to the
// front and reads on from 1048576.
const uint8_t* PacketReader::Window(uint64_t offset, size_t count, size_t& available) {
    const uint64_t bufferEnd = bufferStart_ + bufferFill_;
    // Clipped to the file size, so a view near the end does not cause a refill for bytes that do
    // not exist.
    const uint64_t wanted = std::min<uint64_t>(offset + count, file_.Source().Size());
    if (offset < bufferStart_ || wanted > bufferEnd) {
        // Keep what is still ahead, then fill the rest of the buffer from where it ends.
        if (offset >= bufferStart_ && offset < bufferEnd) {
            const size_t keep = size_t(bufferEnd - offset);
            std::memmove(buffer_.data(), buffer_.data() + (offset - bufferStart_), keep);
            bufferFill_ = keep;
        } else {
            bufferFill_ = 0;
        }
        bufferStart_ = offset;
        while (bufferFill_ < buffer_.size()) {
            const size_t got = file_.Source().ReadAt(bufferStart_ + bufferFill_, buffer_.data() + bufferFill_,
                                                     buffer_.size() - bufferFill_);
            // Zero means the end or a failed read; the caller notices only through a smaller
            // available.
            if (got == 0) break;
            bufferFill_ += got;
        }
    }
    const size_t inBuffer = offset < bufferStart_ + bufferFill_ ? size_t(bufferStart_ + bufferFill_ - offset) : 0;
    available = std::min(count, inBuffer);
    return buffer_.data() + (offset - bufferStart_);
}

bool PacketReader::StartChunk() {
    if (chunkIndex_ >= file_.DataChunks().size()) return false;
    position_ = file_.DataChunks()[chunkIndex_].packetsBegin;
    readInChunk_ = 0;
    regionsInChunk_ = 0;
    damageReachesEnd_ = false;
    inChunk_ = true;
    return true;
}

void PacketReader::EndChunk() {
    const DataChunk& chunk = file_.DataChunks()[chunkIndex_];
    // Packets can be missing through a cut only if the chunk runs to the file's end and declares a
    // count; a count of 0 means none was declared.
    const bool cutByFileEnd =
        chunk.end == file_.Source().Size() && chunk.numPackets != 0 && readInChunk_ < chunk.numPackets;
    if (cutByFileEnd && !damageReachesEnd_) {
        // Cut between two packets: nothing to skip, but packets are missing.
        Report(chunk.end, 0,
               "the file ends after " + std::to_string(readInChunk_) + " of the " + std::to_string(chunk.numPackets) +
                   " packets its DATA chunk at offset " + std::to_string(chunk.offset) + " declares");
    }
    // With a declared count the shortfall is exact: 100 declared and 97 read gives 3, however many
    // stretches were damaged. Without one, each stretch counts as one packet. This has to follow
    // the report above, which adds a region of its own.
    if (regionsInChunk_ > 0) {
        damage_.packetsSkipped += chunk.numPackets != 0
                                      ? (readInChunk_ < chunk.numPackets ? chunk.numPackets - readInChunk_ : 0)
                                      : regionsInChunk_;
    }
    inChunk_ = false;
    ++chunkIndex_;
}

PacketReader::Fault PacketReader::Check(uint64_t offset, Header& header) {
    size_t available = 0;
    const uint8_t* p = Window(offset, kHeaderV1, available);
    return Parse(offset, p, available, header);
}

// Checks a header without moving position_. The version comes first because it decides the header
// size, and the length is compared with that size before the packet's end is worked out. Faults at
// the end are told apart by whether the file or only the chunk stops there.
PacketReader::Fault PacketReader::Parse(uint64_t offset, const uint8_t* p, size_t available, Header& header) const {
    const DataChunk& chunk = file_.DataChunks()[chunkIndex_];
    if (available < 2) return Fault::CutShort;
    header.version = LoadBigEndian16(p);
    if (header.version > 1) return Fault::Version;
    header.size = header.version == 0 ? kHeaderV0 : kHeaderV1;
    if (offset + header.size > chunk.end) return chunk.end == file_.Source().Size() ? Fault::CutShort : Fault::PastChunk;
    header.length = LoadBigEndian16(p + 2);
    header.stream = LoadBigEndian16(p + 4);
    // The length includes the header, so a smaller value would make the payload size wrap below
    // zero.
    if (header.length < header.size) return Fault::TooShort;
    if (offset + header.length > chunk.end) {
        return offset + header.length > file_.Source().Size() ? Fault::PastFile : Fault::PastChunk;
    }
    if (file_.FindStream(header.stream) == nullptr) return Fault::UnknownStream;
    return Fault::None;
}

bool PacketReader::AtEndMarker() {
    // ffmpeg's writer ends its packets with eight zero bytes; fewer zero bytes than a packet
    // header, up to the chunk's end, are that mark and not a packet cut short.
    const uint64_t end = file_.DataChunks()[chunkIndex_].end;
    if (end - position_ >= kHeaderV0) return false;
    size_t available = 0;
    const uint8_t* p = Window(position_, size_t(end - position_), available);
    // Requires the whole tail to have been read, so that a failed read does not pass for zero
    // bytes.
    return available == end - position_ && std::all_of(p, p + available, [](uint8_t b) { return b == 0; });
}

// Returns the first offset from which a valid header leads to another valid header or exactly to
// the chunk's end, or the chunk's end if there is none. One header alone could be chance bytes in
// a payload: a candidate at 1000 with length 200 counts only if 1200 also parses or is the end.
uint64_t PacketReader::Resync(uint64_t from) {
    const uint64_t end = file_.DataChunks()[chunkIndex_].end;
    Header candidate, next;
    for (uint64_t at = from; at + kHeaderV0 <= end; ++at) {
        // The candidate and the header behind it in one view: a packet is at most kMaxPacket long.
        size_t available = 0;
        const uint8_t* p = Window(at, kLookahead + kHeaderV1, available);
        if (Parse(at, p, available, candidate) != Fault::None) continue;
        const uint64_t after = at + candidate.length;
        if (after == end) return at;
        const size_t behind = available - candidate.length;
        if (Parse(after, p + candidate.length, behind, next) == Fault::None) return at;
    }
    return end;
}

void PacketReader::Report(uint64_t offset, uint64_t length, std::string reason) {
    ++damage_.regions;
    ++regionsInChunk_;
    damage_.bytesSkipped += length;
    if (onDamage_) onDamage_(DamagedRegion{offset, length, std::move(reason)});
}

// Each round returns a packet, closes a chunk or moves position_ forward, so the loop ends; false
// means no chunk is left.
bool PacketReader::Next(Packet& packet) {
    for (;;) {
        if (!inChunk_ && !StartChunk()) return false;
        const DataChunk& chunk = file_.DataChunks()[chunkIndex_];
        if ((chunk.numPackets != 0 && readInChunk_ >= chunk.numPackets) || position_ >= chunk.end) {
            EndChunk();
            continue;
        }

        if (AtEndMarker()) {
            EndChunk();
            continue;
        }
        Header header;
        const Fault fault = Check(position_, header);
        if (fault == Fault::None) {
            size_t available = 0;
            // Check asked for the header only, so the whole packet is requested here, and the
            // pointer is taken anew because the buffer may have moved.
            const uint8_t* p = Window(position_, header.length, available);
            if (available < header.length) throw RmError(RmFault::Unreadable, "the file cannot be read at offset " + std::to_string(position_));
            packet.version = header.version;
            packet.streamNumber = header.stream;
            packet.timeMs = LoadBigEndian32(p + 6);
            // Version 1 has a 16-bit rule at byte 10 and its flags at 12; version 0 has its flags
            // at 11, and the rule is given as 0.
            packet.asmRule = header.version == 0 ? 0 : LoadBigEndian16(p + 10);
            packet.flags = header.version == 0 ? p[11] : p[12];
            packet.keyframe = (packet.flags & kPacketKeyframe) != 0;
            packet.offset = position_;
            packet.payload = p + header.size;
            packet.payloadSize = header.length - header.size;
            position_ += header.length;
            ++readInChunk_;
            return true;
        }

        const uint64_t start = position_;
        // Starting one byte further on guarantees progress past the header that was just refused.
        const uint64_t resumed = Resync(start + 1);
        // A version other than 0 or 1 with nothing behind it ends the packet list, unless the
        // chunk declares packets that did not come.
        if (fault == Fault::Version && resumed == chunk.end &&
            (chunk.numPackets == 0 || readInChunk_ >= chunk.numPackets)) {
            EndChunk();
            continue;
        }
        const std::string where = "packet " + std::to_string(readInChunk_) + " of the DATA chunk at offset " +
                                  std::to_string(chunk.offset);
        std::string reason;
        switch (fault) {
        case Fault::Version: reason = where + " has version " + std::to_string(header.version) + " (0 and 1 are known)"; break;
        case Fault::CutShort: reason = where + ": its header is cut short by the file's end"; break;
        case Fault::PastChunk: reason = where + " runs past the end of its DATA chunk"; break;
        case Fault::TooShort:
            reason = where + " declares a length of " + std::to_string(header.length) + ", less than its own header";
            break;
        case Fault::PastFile:
            reason = where + " declares " + std::to_string(header.length) + " bytes but the file ends first";
            break;
        case Fault::UnknownStream:
            reason = where + " belongs to stream " + std::to_string(header.stream) + ", which no MDPR chunk describes";
            break;
        case Fault::None: break;
        }
        // Tells EndChunk that this report already covers the end, so the missing packets are not
        // reported a second time.
        if (resumed == chunk.end) damageReachesEnd_ = true;
        Report(start, resumed - start, reason);
        // The next round parses the header found here again and returns it as an ordinary packet,
        // or closes the chunk if this is its end.
        position_ = resumed;
    }
}

}  // namespace rm
