// SPDX-License-Identifier: LGPL-2.1-or-later
// Helpers for the container reader tests: reading a file's every packet, frame and damaged
// region, and the sample file as bytes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "tools/rm/packet_reader.h"
#include "tools/rm/rm_file.h"
#include "tools/rm/video_frames.h"

namespace rmtest {

// A packet with its payload kept (the reader's own points into its buffer).
struct StoredPacket {
    uint16_t version = 0;
    uint16_t streamNumber = 0;
    uint32_t timeMs = 0;
    uint16_t asmRule = 0;
    bool keyframe = false;
    uint64_t offset = 0;
    std::vector<uint8_t> payload;
};

struct FileContents {
    std::vector<StoredPacket> packets;
    std::vector<rm::VideoFrame> frames;  // of the first video stream
    uint32_t droppedFrames = 0;
    std::vector<std::string> pieceFaults;     // video packets whose pieces contradicted themselves
    std::vector<rm::DamagedRegion> damage;    // in the order met, the chunks behind DATA first
    rm::DamageTotals totals;
};

inline rm::RmFile OpenBytes(std::vector<uint8_t> bytes) {
    return rm::RmFile::Open(std::make_unique<rm::MemorySource>(std::move(bytes)));
}

// Every packet, and the frames of the stream numbered videoStream.
inline FileContents ReadAll(const rm::RmFile& file, int videoStream) {
    FileContents contents;
    contents.damage = file.TrailingDamage();
    rm::PacketReader reader(file, [&](const rm::DamagedRegion& region) { contents.damage.push_back(region); });
    rm::VideoFrameAssembler assembler;
    rm::Packet packet;
    while (reader.Next(packet)) {
        if (int(packet.streamNumber) == videoStream) {
            const std::string fault =
                assembler.AddPacket(packet.payload, packet.payloadSize, packet.timeMs, packet.keyframe, contents.frames);
            if (!fault.empty()) contents.pieceFaults.push_back(fault);
        }
        StoredPacket stored;
        stored.version = packet.version;
        stored.streamNumber = packet.streamNumber;
        stored.timeMs = packet.timeMs;
        stored.asmRule = packet.asmRule;
        stored.keyframe = packet.keyframe;
        stored.offset = packet.offset;
        stored.payload.assign(packet.payload, packet.payload + packet.payloadSize);
        contents.packets.push_back(std::move(stored));
    }
    assembler.Finish();
    contents.droppedFrames = assembler.DroppedFrames();
    contents.totals = reader.Damage();
    return contents;
}

inline std::filesystem::path PathOf(const std::u16string& text) {
    return std::filesystem::path(std::wstring(text.begin(), text.end()));
}

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// Committed files written by Debian's ffmpeg (see data/README.md); the tests run in the build's
// bin folder, where the build copies them.
inline std::string DataFile(const char* name) { return std::string("tools_test_data/") + name; }

}  // namespace rmtest
