// SPDX-License-Identifier: LGPL-2.1-or-later
// What a host takes from an MDPR stream header (its type-specific data) for the plug-in's
// stream format record. The plug-in reads the header itself; the host needs the declared
// picture size and frame rate, or the audio sample format, and the fourcc that picks the
// catalogue row.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/rm/rm_file.h"

namespace rm {

enum class StreamKind { Video, Audio, Other };

struct VideoHeader {
    uint32_t codecFourcc = 0;  // "RV10" ... "RV40" as stored
    uint16_t width = 0;
    uint16_t height = 0;
    double frameRate = 0;      // from 16.16 fixed point
};

struct AudioHeader {
    uint16_t version = 0;       // 3, 4 or 5
    uint32_t storedFourcc = 0;  // as stored ("cook", "lpcJ", ...)
    uint32_t codecFourcc = 0;   // the catalogue's spelling ("COOK", "14_4", ...)
    uint32_t interleaver = 0;   // "Int4", "genr", "sipr", "Int0", "vbrs", ...
    uint16_t flavor = 0;
    uint32_t codedFrameSize = 0;
    uint16_t subPacketH = 0;     // rows per super-block
    uint16_t frameSize = 0;      // bytes per row
    uint16_t subPacketSize = 0;
    uint32_t sampleRate = 0;
    uint16_t sampleSize = 0;
    uint16_t channels = 0;
    bool IsAacFamily() const;
    // True when packets are rows of super-blocks whose first row carries the sync flag.
    bool IsInterleaved() const;
};

// The stream's type-specific bytes, with a multi-rate ("MLTI") wrapper taken off: the first
// of its headers. Throws RmError when the wrapper is damaged.
std::vector<uint8_t> CodecHeaderOf(const MediaProperties& stream);

StreamKind KindOf(const MediaProperties& stream);

// Throw RmError naming the stream when the header is short or not of its kind.
VideoHeader ParseVideoHeader(const std::vector<uint8_t>& header);
AudioHeader ParseAudioHeader(const std::vector<uint8_t>& header);

// "cook" -> "COOK", "lpcJ" -> "14_4": the fourcc of the catalogue row that serves a stored one.
uint32_t CatalogueAudioFourcc(uint32_t stored);

}  // namespace rm
