// SPDX-License-Identifier: LGPL-2.1-or-later
// Small real bitstreams written by Debian's ffmpeg (the commands beside each), for the tests
// that show a whole decode path of a library.
#pragma once

#include <cstdint>
#include <vector>

namespace opencodectest {

// One RV10 key frame of a 32 x 32 test pattern: one slice at offset 0.
const std::vector<uint8_t>& Rv10Picture();
// One AC-3 frame, 48 kHz stereo, 1536 samples per channel, as AC-3 stores it (not swapped).
const std::vector<uint8_t>& Ac3Frame();
// One AAC-LC access unit, 44.1 kHz stereo, 1024 samples per channel.
const std::vector<uint8_t>& AacAccessUnit();

}  // namespace opencodectest
