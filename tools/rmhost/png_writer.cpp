// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rmhost/png_writer.h"

#include <algorithm>
#include <vector>

#include "tools/rmhost/host_error.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include "stb_image_write.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace rmhost {
namespace {

// Converts a 4:2:0 picture to packed RGB in memory, then has stb_image_write encode it as a PNG.
// The encoder passes its bytes to AppendToFile, which forwards them to the OutputFile, so nothing
// is written until the whole picture is converted. Committing the file is left to the caller.
uint8_t Clamp(int value) { return uint8_t(std::min(255, std::max(0, value))); }

void AppendToFile(void* context, void* data, int size) { static_cast<OutputFile*>(context)->Write(data, size_t(size)); }

}  // namespace

void WritePicturePng(OutputFile& out, const VideoPicture& p) {
    std::vector<uint8_t> rgb(size_t(p.width) * p.height * 3);
    for (int32_t row = 0; row < p.height; ++row) {
        for (int32_t col = 0; col < p.width; ++col) {
            const int y = p.planeY[size_t(row) * p.strideY + col] - 16;
            // One chroma sample serves a block of 2 by 2 pixels: row 5, column 7 reads sample row
            // 2, column 3.
            const int u = p.planeU[size_t(row / 2) * p.strideU + col / 2] - 128;
            const int v = p.planeV[size_t(row / 2) * p.strideV + col / 2] - 128;
            // Hides the OutputFile parameter inside the loop only; the encoder call below uses the
            // file again.
            uint8_t* out = &rgb[(size_t(row) * p.width + col) * 3];
            // Fixed-point BT.601, studio range: 1.164, 1.596, 0.391, 0.813, 2.018 in 1/256.
            out[0] = Clamp((298 * y + 409 * v + 128) >> 8);
            out[1] = Clamp((298 * y - 100 * u - 208 * v + 128) >> 8);
            // Adding 128 rounds to nearest. White, Y 235 with neutral chroma, gives (298 * 219 +
            // 128) >> 8 = 255; with U at 255 the sum gives 511, which Clamp cuts to 255.
            out[2] = Clamp((298 * y + 516 * u + 128) >> 8);
        }
    }
    // Zero means the encoding failed; a failed write leaves as the HostError thrown by Write.
    if (stbi_write_png_to_func(AppendToFile, &out, p.width, p.height, 3, rgb.data(), p.width * 3) == 0) {
        throw HostError("cannot write " + out.Target().u8string() + ": the picture could not be encoded");
    }
}

}  // namespace rmhost
