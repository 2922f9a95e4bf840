// SPDX-License-Identifier: LGPL-2.1-or-later
// The moving test pattern and the tone of the sample file, so that tests can compare what the
// plug-in hands out with what was written.
#pragma once

#include <cstdint>
#include <vector>

namespace samples {

// A planar 4:2:0 picture (Y, U, V) of colour bars with a bright box moving left to right.
std::vector<uint8_t> TestPattern(uint32_t width, uint32_t height, uint32_t frameIndex, uint32_t frameCount);

// Sample n of a 440 Hz sine at `sampleRate`, amplitude about half of full scale.
int16_t ToneSample(uint64_t n, uint32_t sampleRate);

}  // namespace samples
