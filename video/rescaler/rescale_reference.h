// SPDX-License-Identifier: LGPL-2.1-or-later
// The scalar 16.16 linear resampler that defines the rescaler's result, byte for byte. It is the
// judge of the fast rescaler in the tests, the fuzzer and the benchmarks, and is not part of
// the shipped plug-in. It walks columns with the plane's pitch as stride, exactly as the result
// is defined, through a whole intermediate picture, and is not meant to be quick.
#pragma once

#include <cstdint>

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
