// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tests/alloc/alloc_sweep.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "plugin/entry_points.h"
#include "common/fourcc.h"
#include "tests/support/allocation_hook.h"

namespace allocsweep {
namespace {

// Builds stream headers and packets by hand and drives CreateDecoder through one refused
// allocation after another. Cases makes the config bytes through the two header builders, and
// FormatOf turns a case into the StreamFormat that goes with them. SweepCreateDecoder opens a
// testalloc::Window around the creation alone. A handle that comes back must decode a packet
// before it is released, and the caller's expectNothingHeld runs after each attempt.
void PutBE(std::vector<uint8_t>& bytes, size_t at, uint32_t value, int width) {
    // Most significant byte first: 320 (0x0140) in width 2 stores 0x01, then 0x40. Higher bits are
    // dropped, and the vector must already reach at + width.
    for (int i = 0; i < width; ++i) bytes[at + size_t(i)] = uint8_t(value >> (8 * (width - 1 - i)));
}

}  // namespace

std::vector<uint8_t> VideoHeader(const char* codedFourcc, uint16_t width, uint16_t height, uint32_t subFormat,
                                 uint32_t version) {
    std::vector<uint8_t> header(40, 0);
    std::memcpy(&header[8], codedFourcc, 4);
    PutBE(header, 12, width, 2);
    PutBE(header, 14, height, 2);
    PutBE(header, 26, subFormat, 4);
    PutBE(header, 30, version, 4);
    // Each byte is a quarter of its dimension: 44 * 4 = 176 and 36 * 4 = 144.
    header[34] = 44;  // a size-list pair of 176 x 144
    header[35] = 36;
    return header;
}

std::vector<uint8_t> RealAudioHeader(uint32_t frameSize, uint32_t rows, uint32_t subPacketSize) {
    // The length field at 74 ends at 78, so the last four bytes are the codec data, left zero.
    std::vector<uint8_t> header(78 + 4, 0);
    header[0] = 0x2E;
    header[1] = 0x72;
    header[2] = 0x61;
    PutBE(header, 16, 5, 2);
    PutBE(header, 24, frameSize, 4);
    PutBE(header, 40, rows, 2);
    PutBE(header, 44, subPacketSize, 2);
    PutBE(header, 74, 4, 4);  // four bytes of codec data
    return header;
}

std::vector<CreateCase> Cases() {
    // For COOK and SIPR the packet size is frame size times rows: 100 * 2 = 200 and 48 * 2 = 96.
    return {
        {"rv40", kKindVideo, fourcc::RV40, VideoHeader("RV40", 320, 240, 0, 0x40000000), 320, 240, 320, 240, false, 64},
        {"rv30_size_list_rescaled_via_folder", kKindVideo, fourcc::RV30,
         VideoHeader("RV30", 352, 288, 1u << 16, 0x30000000), 176, 144, 352, 288, true, 64},
        {"rv20_declared_larger", kKindVideo, fourcc::RV20, VideoHeader("RV20", 160, 120, 0, 0x20000000), 320, 240, 160,
         120, false, 64},
        {"cook_header_stream", kKindAudio, fourcc::COOK, RealAudioHeader(100, 2, 50), 0, 0, 0, 0, false, 200},
        {"sipr_via_folder", kKindAudio, fourcc::SIPR, RealAudioHeader(48, 2, 0), 0, 0, 0, 0, true, 96},
        {"raac_codec_data_copy", kKindAudio, fourcc::RAAC, {0x12, 0x10, 0x56, 0xE5}, 0, 0, 0, 0, false, 300},
        {"racp_via_folder", kKindAudio, fourcc::RACP, {0x13, 0x90}, 0, 0, 0, 0, true, 300},
    };
}

StreamFormat FormatOf(const CreateCase& c) {
    StreamFormat format{};
    format.kind = c.kind;
    format.fourcc = c.fourcc;
    format.width = c.width;
    format.height = c.height;
    format.frameRate = 25.0;
    format.sampleRate = 44100;
    format.channels = 2;
    format.bitsPerSample = 16;
    return format;
}

std::vector<uint8_t> Packet(size_t bytes) {
    std::vector<uint8_t> packet(bytes, 0x21);
    // Needs bytes to be at least 1, since the first byte is written unconditionally.
    packet[0] = 0;  // one video segment
    return packet;
}

bool DecodesSomething(RMVBDecoder* handle, const std::vector<uint8_t>& packet, int64_t time) {
    InputSample sample{};
    sample.buffer = packet.data();
    sample.dataEnd = int32_t(packet.size());
    sample.timestamp = time;
    sample.flags = 1;
    // A packet taken only in part counts as a failure, and the output is then not asked for.
    if (DecodeSample(handle, &sample) != int32_t(packet.size())) return false;
    return GetDecodedOutput(handle) != nullptr;
}

void SweepCreateDecoder(const CreateCase& c, const std::function<void(const char* when, uint32_t n)>& expectNothingHeld) {
    const StreamFormat format = FormatOf(c);
    CodecConfig config{};
    config.data = c.config.data();
    config.size = int32_t(c.config.size());

    uint32_t refused = 0;
    bool opened = false;
    // Ends at the first n whose creation succeeds with nothing refused. If creation makes five
    // allocations and needs them all, n = 1 to 5 are refused and n = 6 opens.
    for (uint32_t n = 1; n <= kMaxAllocations && !opened; ++n) {
        RMVBDecoder* handle = nullptr;
        bool failed = false;
        {
            // The inner scope closes the window before the checks below, whose own allocations
            // would otherwise be counted. Refused() has to be read while the window still exists.
            const testalloc::Window window(n);
            handle = CreateDecoder(&format, &config);
            failed = window.Refused();
        }
        if (failed) ++refused;
        if (handle == nullptr) {
            EXPECT_TRUE(failed) << "CreateDecoder failed without a refused allocation, allocation " << n;
            expectNothingHeld("after a refused creation", n);
            continue;
        }
        // Opened: either no allocation was refused, or the plug-in did without the one that was.
        opened = !failed;
        // The packet is made outside any window, so that only the plug-in allocates in one.
        EXPECT_TRUE(DecodesSomething(handle, Packet(c.packetBytes), 400000)) << "allocation " << n;
        ReleaseDecoder(handle);
        expectNothingHeld("after the release", n);
    }
    std::printf("%s: %u allocations refused in turn\n", c.name, refused);
    EXPECT_TRUE(opened) << "never opened within " << kMaxAllocations << " allocations";
    // Guards against an empty run: a creation that opens at n = 1 with nothing refused would pass
    // the other checks.
    EXPECT_GT(refused, 0u) << "creation allocates nothing: the run tried no failure";
}

}  // namespace allocsweep
