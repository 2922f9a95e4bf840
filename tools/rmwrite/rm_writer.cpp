// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rmwrite/rm_writer.h"

#include <algorithm>
#include <stdexcept>

#include "common/big_endian.h"

namespace rmwrite {
namespace {

// Builds a whole RealMedia file in one growing byte vector, in the order file headers, content,
// stream headers, data, indexes. Sizes and offsets not yet known are written as zero and patched
// later, which works because an offset in the vector is also the offset in the file. The packets
// are measured before anything is written, since the headers in front of them carry their figures.
// WriteData notes where each keyframe packet begins, and WriteIndexes turns those notes into one
// index per stream.
constexpr size_t kPacketHeader = 12;

// Overwrites four bytes that must already be in the vector; it doesn't grow it.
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

// The size counts the whole chunk, including the 4-byte id in front of the size field. The ".RMF"
// chunk starts at 0 with sizeAt 4 and ends at 18, so its size is 18 - (4 - 4) = 18.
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
    // The offset is counted from the start of the file, and the number is the packet's place among
    // the packets of all streams together.
    uint32_t timeMs, offset, number;
};

// The figures PROP and every MDPR carry, from the packets as they will be written.
struct PacketFigures {
    uint32_t maxPacket = 0, avgPacket = 0, bitRate = 0, durationMs = 0;
};

PacketFigures MeasurePackets(const std::vector<StreamDescription>& streams, const std::vector<OutPacket>& packets) {
    PacketFigures f;
    uint64_t payloadBytes = 0;
    for (const OutPacket& packet : packets) {
        // The packet's length field has 16 bits and includes the 12 header bytes, so a payload can
        // have at most 65523 bytes.
        if (packet.payload.size() + kPacketHeader > 0xFFFF) throw std::length_error("a packet exceeds 64 KiB");
        f.maxPacket = std::max<uint32_t>(f.maxPacket, uint32_t(packet.payload.size() + kPacketHeader));
        payloadBytes += packet.payload.size() + kPacketHeader;
    }
    // The streams play side by side, so the file lasts as long as its longest stream.
    for (const StreamDescription& stream : streams) f.durationMs = std::max(f.durationMs, stream.durationMs);
    f.avgPacket = packets.empty() ? 0 : uint32_t(payloadBytes / packets.size());
    // Bytes times 8 bits times 1000 ms, over the duration in ms, gives bits per second: 1000 bytes
    // in 2000 ms are 4000. The product is formed in 64 bits, and a duration of zero gives rate 0
    // instead of a division by zero.
    f.bitRate = f.durationMs == 0 ? 0 : uint32_t(payloadBytes * 8000 / f.durationMs);
    return f;
}

// Where PROP's index and data offsets lie, patched once those chunks are written.
struct PropOffsets {
    size_t indexOffsetAt, dataOffsetAt;
};

PropOffsets WriteFileHeaders(std::vector<uint8_t>& out, size_t streamCount, uint32_t packetCount,
                             const PacketFigures& f) {
    size_t at = BeginChunk(out, ".RMF", 0);
    PutBig32(out, 0);
    PutBig32(out, uint32_t(4 + streamCount));
    EndChunk(out, at);

    at = BeginChunk(out, "PROP", 0);
    PutBig32(out, f.bitRate);
    PutBig32(out, f.bitRate);
    PutBig32(out, f.maxPacket);
    PutBig32(out, f.avgPacket);
    PutBig32(out, packetCount);
    PutBig32(out, f.durationMs);
    PutBig32(out, 0);  // preroll
    PropOffsets offsets{};
    // The position is taken just before the zero goes in, so the later patch lands exactly on this
    // field.
    offsets.indexOffsetAt = out.size();
    PutBig32(out, 0);
    offsets.dataOffsetAt = out.size();
    PutBig32(out, 0);
    PutBig16(out, uint16_t(streamCount));
    PutBig16(out, 0x0003);  // save allowed, perfect play
    EndChunk(out, at);
    return offsets;
}

void WriteContent(std::vector<uint8_t>& out, const Content& content) {
    const size_t at = BeginChunk(out, "CONT", 0);
    PutText16(out, content.title);
    PutText16(out, content.author);
    PutText16(out, content.copyright);
    PutText16(out, content.comment);
    EndChunk(out, at);
}

void WriteStreamHeader(std::vector<uint8_t>& out, const StreamDescription& stream, const PacketFigures& f) {
    const size_t at = BeginChunk(out, "MDPR", 0);
    PutBig16(out, stream.number);
    // These are the figures of all packets in the file, the same in every stream header; only the
    // duration below is the stream's own.
    PutBig32(out, f.bitRate);
    PutBig32(out, f.bitRate);
    PutBig32(out, f.maxPacket);
    PutBig32(out, f.avgPacket);
    PutBig32(out, 0);  // start time
    PutBig32(out, 0);  // preroll
    PutBig32(out, stream.durationMs);
    PutText8(out, stream.name);
    PutText8(out, stream.mime);
    // The length goes first because the type-specific bytes differ in size from stream to stream.
    PutBig32(out, uint32_t(stream.typeSpecific.size()));
    out.insert(out.end(), stream.typeSpecific.begin(), stream.typeSpecific.end());
    EndChunk(out, at);
}

// The DATA chunk; returns each stream's keyframe packets for its index.
std::vector<std::vector<IndexEntry>> WriteData(std::vector<uint8_t>& out, const std::vector<StreamDescription>& streams,
                                               const std::vector<OutPacket>& packets) {
    const size_t at = BeginChunk(out, "DATA", 0);
    PutBig32(out, uint32_t(packets.size()));
    PutBig32(out, 0);
    std::vector<std::vector<IndexEntry>> index(streams.size());
    for (size_t i = 0; i < packets.size(); ++i) {
        const OutPacket& packet = packets[i];
        for (size_t s = 0; s < streams.size(); ++s) {
            if (streams[s].number == packet.stream && packet.keyframe) {
                // Taken before the packet's header is written, so the offset points at the start
                // of the packet and not at its payload. A packet whose stream number matches no
                // description is still written but enters no index.
                index[s].push_back({packet.timeMs, uint32_t(out.size()), uint32_t(i)});
            }
        }
        PutBig16(out, 0);
        // The length covers the header too: the fields from the version to the flags take 2 + 2 +
        // 2 + 4 + 1 + 1 = 12 bytes, which kPacketHeader must match.
        PutBig16(out, uint16_t(packet.payload.size() + kPacketHeader));
        PutBig16(out, packet.stream);
        PutBig32(out, packet.timeMs);
        out.push_back(0);                           // packet group
        out.push_back(packet.keyframe ? 2 : 0);     // flags
        out.insert(out.end(), packet.payload.begin(), packet.payload.end());
    }
    EndChunk(out, at);
    return index;
}

void WriteIndexes(std::vector<uint8_t>& out, const std::vector<StreamDescription>& streams,
                  const std::vector<std::vector<IndexEntry>>& index) {
    for (size_t s = 0; s < streams.size(); ++s) {
        const size_t at = BeginChunk(out, "INDX", 0);
        // A stream without keyframe packets still gets its chunk, with a count of 0.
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
        // Once this chunk is closed, the end of the vector is where the next INDX begins, so the
        // indexes form a chain. The last one keeps 0 as its next offset.
        if (s + 1 < streams.size()) PatchBig32(out, nextAt, uint32_t(out.size()));
    }
}

}  // namespace

std::vector<uint8_t> WriteRealMedia(const std::vector<StreamDescription>& streams, const std::vector<OutPacket>& packets,
                                    const Content& content) {
    const PacketFigures figures = MeasurePackets(streams, packets);
    std::vector<uint8_t> out;
    const PropOffsets offsets = WriteFileHeaders(out, streams.size(), uint32_t(packets.size()), figures);
    WriteContent(out, content);
    for (const StreamDescription& stream : streams) WriteStreamHeader(out, stream, figures);
    // The DATA chunk is appended next, so the present size is its offset; this must stay directly
    // before WriteData.
    PatchBig32(out, offsets.dataOffsetAt, uint32_t(out.size()));
    const std::vector<std::vector<IndexEntry>> index = WriteData(out, streams, packets);
    // Likewise the first INDX chunk starts here, right after the data.
    PatchBig32(out, offsets.indexOffsetAt, uint32_t(out.size()));
    WriteIndexes(out, streams, index);
    return out;
}

}  // namespace rmwrite
