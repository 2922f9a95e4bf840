// SPDX-License-Identifier: LGPL-2.1-or-later
// The packets of a RealMedia file, in file order across its DATA chunks, read front to back
// through one buffer. Damage does not end the reading: after a packet header that cannot be
// right, the reader looks for the next position that parses as a packet header of a known
// stream and is confirmed by the header behind it (or by the end of DATA), reports the bytes in
// between once, and goes on from there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "tools/rm/damage.h"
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
    const uint8_t* payload = nullptr;  // inside the reader's buffer: valid until its next Next
    size_t payloadSize = 0;
};

struct DamageTotals {
    uint32_t regions = 0;
    uint64_t bytesSkipped = 0;
    // From the DATA chunk's packet count where it declares one, else one per damaged region.
    uint32_t packetsSkipped = 0;
};

class PacketReader {
public:
    using DamageListener = std::function<void(const DamagedRegion&)>;

    // onDamage hears of each damaged region once, as the reading passes it.
    explicit PacketReader(const RmFile& file, DamageListener onDamage = {});

    // The next intact packet; false at the end of the last packet list. Throws RmError only
    // when the file cannot be read.
    bool Next(Packet& packet);
    const DamageTotals& Damage() const { return damage_; }

private:
    struct Header;
    enum class Fault { None, Version, CutShort, PastChunk, TooShort, PastFile, UnknownStream };

    bool StartChunk();
    void EndChunk();
    // The bytes [offset, offset + count) in the buffer, as far as the file holds them; the
    // number available goes to `available`.
    const uint8_t* Window(uint64_t offset, size_t count, size_t& available);
    Fault Check(uint64_t offset, Header& header);
    // The packet header in the bytes p (available of them) read at offset.
    Fault Parse(uint64_t offset, const uint8_t* p, size_t available, Header& header) const;
    uint64_t Resync(uint64_t from);
    // The writer's end mark at position_: zero bytes to the chunk's end, fewer than a header.
    bool AtEndMarker();
    void Report(uint64_t offset, uint64_t length, std::string reason);

    const RmFile& file_;
    DamageListener onDamage_;
    std::vector<uint8_t> buffer_;
    uint64_t bufferStart_ = 0;  // file offset of buffer_[0]
    size_t bufferFill_ = 0;
    size_t chunkIndex_ = 0;
    bool inChunk_ = false;
    uint64_t position_ = 0;
    uint32_t readInChunk_ = 0;
    uint32_t regionsInChunk_ = 0;
    bool damageReachesEnd_ = false;  // the chunk's last region runs to its end
    DamageTotals damage_;
};

}  // namespace rm
