// SPDX-License-Identifier: LGPL-2.1-or-later
// The picture size a RealVideo 4.0 packet codes in its first slice header, read as libavcodec's
// decoder reads it, so that the decoder can be opened at the size of the pictures that arrive
// rather than at the size the stream declares.
#pragma once

#include <cstdint>

namespace opencodecs {

struct CodedPictureSize {
    bool known = false;            // the header could be read
    bool sameAsReference = false;  // a P or B picture at its reference's size (no size coded)
    uint32_t width = 0;
    uint32_t height = 0;
};

// segmentTable: the packet's (segmentCount) 8-byte entries, the first giving the first slice's
// offset in the payload; payload: `length` bytes. Reads nothing beyond either.
CodedPictureSize Rv40FirstSliceSize(const uint8_t* segmentTable, uint32_t segmentCount, const uint8_t* payload,
                                    uint32_t length);

}  // namespace opencodecs
