// The scalar 16.16 linear resampler that defines the rescaler's result, byte for byte. The fast
// kernels are checked against it; it walks columns with the plane's pitch as stride, exactly as
// the result is defined, and is not meant to be quick.
#pragma once

#include <cstdint>

// Distance between consecutive output positions in 16.16 fixed point: one unsigned 32-bit
// division, remainder discarded. Lengths are below 65536, so the product cannot overflow.
inline uint32_t RescaleStep(uint32_t sourceLength, uint32_t destinationLength) {
    return (sourceLength << 16) / destinationLength;
}

// ((0xFFFF - f) * a + f * b + 0x7FFF) >> 16: the weights add up to 0xFFFF, so f = 0 gives a.
inline uint8_t InterpolateSample(uint32_t a, uint32_t b, uint32_t fraction) {
    return static_cast<uint8_t>(((0xFFFFu - fraction) * a + fraction * b + 0x7FFFu) >> 16);
}

// Resamples one line; consecutive samples lie sourceStep / destinationStep bytes apart. The last
// output is the last source sample. A position on the last sample with a fraction blends that
// sample with itself: the byte after the line belongs to something else and is never read. A
// line of length 0 on either side reads and writes nothing.
void ResampleLine(uint8_t* destination, uint32_t destinationLength, uint32_t destinationStep, const uint8_t* source,
                  uint32_t sourceLength, uint32_t sourceStep);

// rowCount rows stored without gaps; rows of unchanged length are copied.
void ResampleRows(uint32_t rowCount, uint8_t* destination, uint32_t destinationLength, const uint8_t* source,
                  uint32_t sourceLength);

// The columnCount columns of a plane whose pitch is columnCount on both sides; a plane of
// unchanged height is copied whole.
void ResampleColumns(uint32_t columnCount, uint8_t* destination, uint32_t destinationLength, const uint8_t* source,
                     uint32_t sourceLength);

// The whole picture, passes in the order ChooseRescalePasses gives, through an intermediate
// picture of its own. Equal sizes copy the planes. False when a size is beyond the layout's
// limits (see DescribePicture) or the intermediate picture cannot be had; nothing is written then.
bool RescalePictureReference(const uint8_t* source, uint32_t sourceWidth, uint32_t sourceHeight,
                             uint8_t* destination, uint32_t destinationWidth, uint32_t destinationHeight);
