// SPDX-License-Identifier: LGPL-2.1-or-later
// The container reader's time on crafted files of the shapes that once made it slow: many
// streams, much damage, and both at once. Each file is made in memory, then its headers are read
// and every packet walked (what `rmhost decode` does before any decoding); the figure is the best
// of three runs. The goal: under 2 s for a 12 MB file of any shape.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tools/rm/packet_reader.h"
#include "tools/rm/rm_error.h"
#include "tools/rm/rm_file.h"
#include "tools/rmwrite/rm_writer.h"

namespace {

// A file of `streams` streams (numbered from 0) with one packet before and one after `damage`
// bytes inside its DATA chunk. The damage repeats a record that passes a packet header's first
// checks at every sixth byte (version 0, a length inside the chunk) and names a stream no header
// describes, so the reader's search for the next packet has to look that stream up each time.
std::vector<uint8_t> Craft(uint32_t streams, size_t damage) {
    std::vector<rmwrite::StreamDescription> descriptions(streams);
    for (uint32_t i = 0; i < streams; ++i) {
        descriptions[i].number = uint16_t(i);
        descriptions[i].mime = "application/x-bench";
    }
    std::vector<rmwrite::OutPacket> packets(2);
    packets[0].payload.assign(20, 1);
    packets[1].payload.assign(20, 2);
    packets[1].timeMs = 40;
    std::vector<uint8_t> bytes = rmwrite::WriteRealMedia(descriptions, packets, {});
    const rm::RmFile file = rm::RmFile::Open(std::make_unique<rm::MemorySource>(bytes));
    const rm::DataChunk data = file.DataChunks()[0];
    const size_t at = size_t(data.packetsBegin) + 12 + 20;  // behind the first packet
    static const uint8_t kRecord[6] = {0x00, 0x00, 0x40, 0x00, 0xFF, 0xFF};
    std::vector<uint8_t> junk(damage);
    for (size_t i = 0; i < damage; ++i) junk[i] = kRecord[i % 6];
    bytes.insert(bytes.begin() + ptrdiff_t(at), junk.begin(), junk.end());
    const uint32_t size = uint32_t(data.end - data.offset + damage);
    for (int i = 0; i < 4; ++i) bytes[size_t(data.offset) + 4 + i] = uint8_t(size >> (24 - 8 * i));
    return bytes;
}

struct Walk {
    uint32_t packets = 0, regions = 0;
    std::string refusal;
};

Walk Read(const std::vector<uint8_t>& bytes) {
    Walk walk;
    try {
        const rm::RmFile file = rm::RmFile::Open(std::make_unique<rm::MemorySource>(bytes));
        rm::PacketReader reader(file);
        rm::Packet packet;
        while (reader.Next(packet)) ++walk.packets;
        walk.regions = reader.Damage().regions;
    } catch (const rm::RmError& error) {
        walk.refusal = error.what();
    }
    return walk;
}

}  // namespace

int main() {
    const struct {
        uint32_t streams;
        size_t damage;
    } shapes[] = {
        {1, 8u << 20},     {8000, 1u << 20},  {16000, 2u << 20}, {32000, 4u << 20},
        {64000, 8u << 20}, {64000, 0},        {65535, 12u << 20}, {1, 12u << 20},
    };
    std::printf("%-8s %-10s %-9s %-8s %-8s %s\n", "streams", "damage", "file MB", "packets", "regions", "best of 3 (s)");
    double worst = 0;
    for (const auto& shape : shapes) {
        const std::vector<uint8_t> bytes = Craft(shape.streams, shape.damage);
        double best = 1e9;
        Walk walk;
        for (int run = 0; run < 3; ++run) {
            const auto start = std::chrono::steady_clock::now();
            walk = Read(bytes);
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
        worst = std::max(worst, best);
        std::printf("%-8u %-10zu %-9.2f %-8u %-8u %.3f%s%s\n", shape.streams, shape.damage, bytes.size() / 1e6,
                    walk.packets, walk.regions, best, walk.refusal.empty() ? "" : "  refused: ", walk.refusal.c_str());
    }
    std::printf("slowest: %.3f s (goal: under 2 s)\n", worst);
    return 0;
}
