// SPDX-License-Identifier: LGPL-2.1-or-later
#include "opencodecs/video/picture_writer.h"

#include <cstddef>
#include <cstring>

namespace opencodecs {
namespace {

// Packs three decoded planes into one buffer without the gaps between rows: full-size luma, then
// two chroma planes of half the width and height. A stride may be negative, since the row offset
// is computed signed.
void CopyPlane(const uint8_t* source, int stride, int width, int height, uint8_t* out) {
    for (int row = 0; row < height; ++row) {
        std::memcpy(out + size_t(row) * size_t(width), source + ptrdiff_t(row) * stride, size_t(width));
    }
}

}  // namespace

// The product is taken in 64 bits so that large sizes cannot overflow; a minimum of 2 keeps the
// halved chroma sizes above 0.
bool PictureFits(int width, int height, uint64_t largestPixels) {
    return width >= 2 && height >= 2 && uint64_t(width) * uint64_t(height) <= largestPixels;
}

void WritePicture(const DecodedPlanes& picture, uint8_t* out) {
    const size_t luma = size_t(picture.width) * size_t(picture.height);
    const int chromaWidth = picture.width / 2;
    const int chromaHeight = picture.height / 2;
    CopyPlane(picture.data[0], picture.stride[0], picture.width, picture.height, out);
    CopyPlane(picture.data[1], picture.stride[1], chromaWidth, chromaHeight, out + luma);
    // For 176 x 144, luma takes 25344 bytes and each chroma plane 6336, so this one starts at
    // 31680.
    CopyPlane(picture.data[2], picture.stride[2], chromaWidth, chromaHeight, out + luma + luma / 4);
}

}  // namespace opencodecs
