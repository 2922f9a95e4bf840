// SPDX-License-Identifier: LGPL-2.1-or-later
// The codec headers a RealMedia stream carries (an MDPR chunk's type-specific data): RealVideo's
// VIDO header and the RealAudio version 5 header, built from their fields.
#pragma once

#include <cstdint>
#include <vector>

namespace rmwrite {

struct VideoHeaderFields {
    char fourcc[5] = "RV40";
    uint16_t width = 0, height = 0;
    uint32_t framesPerSecond = 10;
    uint32_t subFormat = 0, version = 0x40000000;
    std::vector<uint8_t> sizeList;  // RV30: the other sizes as (width / 4, height / 4) byte pairs
};

struct AudioHeaderFields {
    uint16_t flavor = 0;
    uint32_t codedFrameSize = 0;
    uint16_t subPacketH = 1, frameSize = 0, subPacketSize = 0;  // rows, bytes per row, block bytes
    uint16_t sampleRate = 0, sampleSize = 16, channels = 1;
    char interleaver[5] = "genr", fourcc[5] = "cook";
    std::vector<uint8_t> codecData;
};

std::vector<uint8_t> VideoHeaderBytes(const VideoHeaderFields& f);
std::vector<uint8_t> AudioHeaderBytes(const AudioHeaderFields& f);

}  // namespace rmwrite
