// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/samples/sample_pattern.h"

#include <cmath>

#include "tools/samples/sample_formats.h"

namespace samples {
namespace {

// Generates test content by pure calculation, so the same arguments give the same output.
// TestPattern fills one planar buffer, choosing for each pixel between a colour bar and the moving
// box, and ToneSample computes a single audio sample from its index.
struct Bar {
    uint8_t y, u, v;
};
// White, yellow, cyan, green, magenta, red, blue, black (studio range).
constexpr Bar kBars[8] = {{235, 128, 128}, {210, 16, 146}, {170, 166, 16}, {145, 54, 34},
                          {106, 202, 222}, {81, 90, 240},  {41, 240, 110}, {16, 128, 128}};

}  // namespace

std::vector<uint8_t> TestPattern(uint32_t width, uint32_t height, uint32_t frameIndex, uint32_t frameCount) {
    std::vector<uint8_t> picture(PictureBytes(width, height));
    uint8_t* y = picture.data();
    uint8_t* u = y + size_t(width) * height;
    uint8_t* v = u + size_t(width / 2) * (height / 2);
    const uint32_t box = height / 3;
    const uint32_t travel = width > box ? width - box : 0;
    // The box goes from the left edge in frame 0 to the right edge in the last: with travel 256
    // and 5 frames, frame 2 is at 128. A single frame skips the division by zero.
    const uint32_t boxX = frameCount > 1 ? travel * frameIndex / (frameCount - 1) : 0;
    const uint32_t boxY = height / 3;
    for (uint32_t row = 0; row < height; ++row) {
        for (uint32_t col = 0; col < width; ++col) {
            const Bar& bar = kBars[col * 8 / width];
            const bool inBox = col >= boxX && col < boxX + box && row >= boxY && row < boxY + box;
            y[size_t(row) * width + col] = inBox ? 235 : bar.y;
            // Chroma is taken from the top-left pixel of each 2x2 group. The bounds matter for odd
            // sizes: at width 5, column 4 has no chroma sample.
            if (row % 2 == 0 && col % 2 == 0 && col / 2 < width / 2 && row / 2 < height / 2) {
                const size_t c = size_t(row / 2) * (width / 2) + col / 2;
                u[c] = inBox ? 128 : bar.u;
                v[c] = inBox ? 128 : bar.v;
            }
        }
    }
    return picture;
}

int16_t ToneSample(uint64_t n, uint32_t sampleRate) {
    const double pi = 3.14159265358979323846;
    return int16_t(std::lround(16000.0 * std::sin(2.0 * pi * 440.0 * double(n) / double(sampleRate))));
}

}  // namespace samples
