#include "tools/rm/packet_reader.h"

#include <string>

#include "tools/rm/big_endian_reader.h"
#include "tools/rm/rm_error.h"

namespace rm {
namespace {

constexpr size_t kHeaderV0 = 12;
constexpr size_t kHeaderV1 = 13;

}  // namespace

bool PacketReader::StartChunk() {
    if (chunkIndex_ >= file_.DataChunks().size()) return false;
    position_ = file_.DataChunks()[chunkIndex_].packetsBegin;
    readInChunk_ = 0;
    inChunk_ = true;
    return true;
}

bool PacketReader::Next(Packet& packet, bool readPayload) {
    ByteSource& source = file_.Source();
    const uint64_t fileSize = source.Size();
    for (;;) {
        if (!inChunk_ && !StartChunk()) return false;
        const DataChunk& chunk = file_.DataChunks()[chunkIndex_];
        const bool countReached = chunk.numPackets != 0 && readInChunk_ >= chunk.numPackets;
        if (countReached || position_ >= chunk.end) {
            if (!countReached && chunk.numPackets != 0 && chunk.end == fileSize) {
                throw RmError("the file is truncated: the DATA chunk at offset " + std::to_string(chunk.offset) +
                              " declares " + std::to_string(chunk.numPackets) + " packets but the file ends after " +
                              std::to_string(readInChunk_));
            }
            inChunk_ = false;
            ++chunkIndex_;
            continue;
        }

        const std::string where = "packet " + std::to_string(total_) + " at offset " + std::to_string(position_);
        uint8_t header[kHeaderV1] = {};
        const size_t got = source.ReadAt(position_, header, sizeof header);
        if (got >= 2 && ((header[0] << 8) | header[1]) > 1) {
            // A version other than 0 or 1 ends this packet list.
            inChunk_ = false;
            ++chunkIndex_;
            continue;
        }
        const size_t headerSize = (got >= 2 && header[1] == 1) ? kHeaderV1 : kHeaderV0;
        if (got < headerSize || position_ + headerSize > chunk.end) {
            if (position_ + headerSize > fileSize) throw RmError("the file is truncated: " + where + " is cut short");
            throw RmError("the file is corrupted: " + where + " runs past the end of its DATA chunk");
        }
        BigEndianReader in(header, headerSize, "packet header");
        packet.version = in.U16();
        const uint16_t length = in.U16();
        packet.streamNumber = in.U16();
        packet.timeMs = in.U32();
        if (packet.version == 0) {
            in.U8();  // packet group
            packet.flags = in.U8();
            packet.asmRule = 0;
        } else {
            packet.asmRule = in.U16();
            packet.flags = in.U8();
        }
        packet.keyframe = (packet.flags & kPacketKeyframe) != 0;
        packet.offset = position_;
        if (length < headerSize) {
            throw RmError("the file is corrupted: " + where + " declares a length of " + std::to_string(length) +
                          ", less than its own header");
        }
        if (position_ + length > chunk.end) {
            if (position_ + length > fileSize) {
                throw RmError("the file is truncated: " + where + " declares " + std::to_string(length) +
                              " bytes but the file ends first");
            }
            throw RmError("the file is corrupted: " + where + " runs past the end of its DATA chunk");
        }
        packet.payload.resize(readPayload ? length - headerSize : 0);
        if (!packet.payload.empty() &&
            source.ReadAt(position_ + headerSize, packet.payload.data(), packet.payload.size()) !=
                packet.payload.size()) {
            throw RmError("the file is truncated: " + where + " cannot be read in full");
        }
        position_ += length;
        ++readInChunk_;
        ++total_;
        return true;
    }
}

}  // namespace rm
