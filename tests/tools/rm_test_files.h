// Helpers for the container reader tests: reading a file's every packet and frame, and the
// sample file as bytes.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tools/rm/packet_reader.h"
#include "tools/rm/rm_file.h"
#include "tools/rm/video_frames.h"

namespace rmtest {

struct FileContents {
    std::vector<rm::Packet> packets;
    std::vector<rm::VideoFrame> frames;  // of the first video stream
    uint32_t droppedFrames = 0;
};

inline rm::RmFile OpenBytes(std::vector<uint8_t> bytes) {
    return rm::RmFile::Open(std::make_unique<rm::MemorySource>(std::move(bytes)));
}

// Every packet, and the frames of the stream numbered videoStream.
inline FileContents ReadAll(const rm::RmFile& file, int videoStream) {
    FileContents contents;
    rm::PacketReader reader(file);
    rm::VideoFrameAssembler assembler;
    rm::Packet packet;
    while (reader.Next(packet)) {
        if (int(packet.streamNumber) == videoStream) {
            assembler.AddPacket(packet.payload.data(), packet.payload.size(), packet.timeMs, packet.keyframe,
                                contents.frames);
        }
        contents.packets.push_back(packet);
    }
    contents.droppedFrames = assembler.DroppedFrames();
    return contents;
}

// Committed files written by Debian's ffmpeg (see data/README.md); the tests run in the build's
// bin folder, where the build copies them.
inline std::string DataFile(const char* name) { return std::string("tools_test_data/") + name; }

}  // namespace rmtest
