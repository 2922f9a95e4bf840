// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rmwrite/rm_writer.h"

#include <algorithm>
#include <stdexcept>

#include "common/big_endian.h"

namespace rmwrite {
namespace {

constexpr size_t kPacketHeader = 12;

void PatchBig32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    StoreBigEndian32(out.data() + at, value);
}

// Starts a chunk; returns the offset of its size field, patched by EndChunk.
size_t BeginChunk(std::vector<uint8_t>& out, const char* id, uint16_t version) {
    PutBytes(out, id, 4);
    const size_t sizeAt = out.size();
    PutBig32(out, 0);
    PutBig16(out, version);
    return sizeAt;
}

void EndChunk(std::vector<uint8_t>& out, size_t sizeAt) { PatchBig32(out, sizeAt, uint32_t(out.size() - (sizeAt - 4))); }

void PutText16(std::vector<uint8_t>& out, const std::string& text) {
    PutBig16(out, uint16_t(text.size()));
    PutBytes(out, text.data(), text.size());
}

void PutText8(std::vector<uint8_t>& out, const std::string& text) {
    out.push_back(uint8_t(text.size()));
    PutBytes(out, text.data(), text.size());
}

struct IndexEntry {
    uint32_t timeMs, offset, number;
};

}  // namespace

std::vector<uint8_t> WriteRealMedia(const std::vector<StreamDescription>& streams, const std::vector<OutPacket>& packets,
                                    const Content& content) {
    uint32_t maxPacket = 0, durationMs = 0;
    uint64_t payloadBytes = 0;
    for (const OutPacket& packet : packets) {
        if (packet.payload.size() + kPacketHeader > 0xFFFF) throw std::length_error("a packet exceeds 64 KiB");
        maxPacket = std::max<uint32_t>(maxPacket, uint32_t(packet.payload.size() + kPacketHeader));
        payloadBytes += packet.payload.size() + kPacketHeader;
    }
    for (const StreamDescription& stream : streams) durationMs = std::max(durationMs, stream.durationMs);
    const uint32_t avgPacket = packets.empty() ? 0 : uint32_t(payloadBytes / packets.size());
    const uint32_t bitRate = durationMs == 0 ? 0 : uint32_t(payloadBytes * 8000 / durationMs);

    std::vector<uint8_t> out;
    size_t at = BeginChunk(out, ".RMF", 0);
    PutBig32(out, 0);
    PutBig32(out, uint32_t(4 + streams.size()));
    EndChunk(out, at);

    at = BeginChunk(out, "PROP", 0);
    PutBig32(out, bitRate);
    PutBig32(out, bitRate);
    PutBig32(out, maxPacket);
    PutBig32(out, avgPacket);
    PutBig32(out, uint32_t(packets.size()));
    PutBig32(out, durationMs);
    PutBig32(out, 0);  // preroll
    const size_t indexOffsetAt = out.size();
    PutBig32(out, 0);
    const size_t dataOffsetAt = out.size();
    PutBig32(out, 0);
    PutBig16(out, uint16_t(streams.size()));
    PutBig16(out, 0x0003);  // save allowed, perfect play
    EndChunk(out, at);

    at = BeginChunk(out, "CONT", 0);
    PutText16(out, content.title);
    PutText16(out, content.author);
    PutText16(out, content.copyright);
    PutText16(out, content.comment);
    EndChunk(out, at);

    for (const StreamDescription& stream : streams) {
        at = BeginChunk(out, "MDPR", 0);
        PutBig16(out, stream.number);
        PutBig32(out, bitRate);
        PutBig32(out, bitRate);
        PutBig32(out, maxPacket);
        PutBig32(out, avgPacket);
        PutBig32(out, 0);  // start time
        PutBig32(out, 0);  // preroll
        PutBig32(out, stream.durationMs);
        PutText8(out, stream.name);
        PutText8(out, stream.mime);
        PutBig32(out, uint32_t(stream.typeSpecific.size()));
        out.insert(out.end(), stream.typeSpecific.begin(), stream.typeSpecific.end());
        EndChunk(out, at);
    }

    PatchBig32(out, dataOffsetAt, uint32_t(out.size()));
    at = BeginChunk(out, "DATA", 0);
    PutBig32(out, uint32_t(packets.size()));
    PutBig32(out, 0);
    std::vector<std::vector<IndexEntry>> index(streams.size());
    for (size_t i = 0; i < packets.size(); ++i) {
        const OutPacket& packet = packets[i];
        for (size_t s = 0; s < streams.size(); ++s) {
            if (streams[s].number == packet.stream && packet.keyframe) {
                index[s].push_back({packet.timeMs, uint32_t(out.size()), uint32_t(i)});
            }
        }
        PutBig16(out, 0);
        PutBig16(out, uint16_t(packet.payload.size() + kPacketHeader));
        PutBig16(out, packet.stream);
        PutBig32(out, packet.timeMs);
        out.push_back(0);                           // packet group
        out.push_back(packet.keyframe ? 2 : 0);     // flags
        out.insert(out.end(), packet.payload.begin(), packet.payload.end());
    }
    EndChunk(out, at);

    PatchBig32(out, indexOffsetAt, uint32_t(out.size()));
    for (size_t s = 0; s < streams.size(); ++s) {
        at = BeginChunk(out, "INDX", 0);
        PutBig32(out, uint32_t(index[s].size()));
        PutBig16(out, streams[s].number);
        const size_t nextAt = out.size();
        PutBig32(out, 0);
        for (const IndexEntry& entry : index[s]) {
            PutBig16(out, 0);
            PutBig32(out, entry.timeMs);
            PutBig32(out, entry.offset);
            PutBig32(out, entry.number);
        }
        EndChunk(out, at);
        if (s + 1 < streams.size()) PatchBig32(out, nextAt, uint32_t(out.size()));
    }
    return out;
}

}  // namespace rmwrite
