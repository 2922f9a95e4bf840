// SPDX-License-Identifier: LGPL-2.1-or-later
// A decoded picture written into the host's frame buffer, whose size the codec is not told:
// the plug-in sized it for the pictures the stream announced, so a picture is written only when
// it is no larger than the largest of those. Layout: planar 4:2:0 at the decoded size, Y at 0
// (row stride width), U at width x height, V at width x height + (width x height) / 4, chroma
// planes (width / 2) x (height / 2) with row stride width / 2.
#pragma once

#include <cstdint>

namespace opencodecs {

struct DecodedPlanes {
    const uint8_t* data[3];  // Y, U, V
    int stride[3];
    int width;
    int height;
};

// True when a picture of width x height (both at least 2) holds no more pixels than
// largestPixels.
bool PictureFits(int width, int height, uint64_t largestPixels);

// Copies the picture into `out` in the layout above; the caller has checked PictureFits.
void WritePicture(const DecodedPlanes& picture, uint8_t* out);

}  // namespace opencodecs
