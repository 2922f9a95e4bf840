// The packets of a RealMedia file, in file order across its DATA chunks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/rm/rm_file.h"

namespace rm {

constexpr uint8_t kPacketReliable = 1;
constexpr uint8_t kPacketKeyframe = 2;

struct Packet {
    uint16_t version = 0;
    uint16_t streamNumber = 0;
    uint32_t timeMs = 0;
    uint8_t flags = 0;      // version 0: the flags byte; version 1: the asm flags byte
    uint16_t asmRule = 0;   // version 1 only
    bool keyframe = false;
    uint64_t offset = 0;    // file offset of the packet header
    std::vector<uint8_t> payload;
};

class PacketReader {
public:
    explicit PacketReader(const RmFile& file) : file_(file) {}

    // The next packet; false at the end of the last packet list. Throws RmError for a packet
    // that is cut short by the file's end or that contradicts its chunk. Without readPayload
    // only the header is read (the payload is left empty), for a quick check of a whole file.
    bool Next(Packet& packet, bool readPayload = true);
    uint32_t PacketsRead() const { return total_; }

private:
    bool StartChunk();

    const RmFile& file_;
    size_t chunkIndex_ = 0;
    bool inChunk_ = false;
    uint64_t position_ = 0;
    uint32_t readInChunk_ = 0;
    uint32_t total_ = 0;
};

}  // namespace rm
