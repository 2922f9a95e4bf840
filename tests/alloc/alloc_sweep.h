// SPDX-License-Identifier: LGPL-2.1-or-later
// The allocation-failure sweep shared by the Linux run (in-process stand-in tables) and the Wine
// run (stand-in DLLs under the real loader): while CreateDecoder runs, the n-th allocation is
// refused for n = 1, 2, ... until the call gets through. Every refused call must give null and
// leave nothing held; a call that gets through must give a decoder that works.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <vector>

#include "plugin/entry_points.h"
#include "common/host_records.h"

namespace allocsweep {

// How far a sweep goes before it counts as never getting through.
constexpr uint32_t kMaxAllocations = 1000;

struct CreateCase {
    const char* name;
    int32_t kind;
    uint32_t fourcc;
    std::vector<uint8_t> config;
    int32_t width;   // video
    int32_t height;  // video
    uint16_t codedWidth;   // video: the size the codec reports
    uint16_t codedHeight;
    bool viaHelixFolder;  // the library is found through the Helix codecs folder
    size_t packetBytes;
};

inline std::ostream& operator<<(std::ostream& out, const CreateCase& c) { return out << c.name; }

// RV40, RV30 with a size list and rescaling, RV20 declared larger than coded, COOK, SIPR, RAAC
// with its codec data copy, and RACP.
std::vector<CreateCase> Cases();
std::vector<uint8_t> VideoHeader(const char* codedFourcc, uint16_t width, uint16_t height, uint32_t subFormat,
                                 uint32_t version);
std::vector<uint8_t> RealAudioHeader(uint32_t frameSize, uint32_t rows, uint32_t subPacketSize);
StreamFormat FormatOf(const CreateCase& c);
// A packet of this length: one video segment, or audio rows.
std::vector<uint8_t> Packet(size_t bytes);
// Feeds one packet and takes the output as the host does; true when something came out.
bool DecodesSomething(RMVBDecoder* handle, const std::vector<uint8_t>& packet, int64_t time);

// Runs the sweep for one case; after every CreateDecoder (refused, or opened and released)
// expectNothingHeld(when, n) checks that nothing of it is left.
void SweepCreateDecoder(const CreateCase& c, const std::function<void(const char* when, uint32_t n)>& expectNothingHeld);

}  // namespace allocsweep
