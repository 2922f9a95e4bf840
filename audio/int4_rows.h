// SPDX-License-Identifier: LGPL-2.1-or-later
// The "Int4" interleaving of 28.8 streams: a super-block is h rows of w bytes (h even), and row
// y carries h / 2 frames of the coded frame size f, where 2 w = h f; its frame x is frame
// x h + y in decode order. The header says so by its geometry: the coded frame size (at 24)
// is a frame, and the bytes per row (at 42) are h / 2 of them. With two rows the order is the
// frames' own, and the stream is taken as rows of one frame, as every other.
#pragma once

#include <cstdint>

#include "codecapi/audio_stream_header.h"

namespace rmvb {

// The bytes per row, at 42 of a converted header copy.
uint16_t RowBytesOf(const uint8_t* convertedCopy);

// The super-block of a 28.8 stream whose rows interleave frames (more than two rows, the
// geometry above), h x w bytes; 0 when the stream does not interleave that way or its
// super-block and twice it do not fit a signed 32-bit value.
int32_t Int4SuperBlockSize(uint32_t streamFourcc, const AudioStreamHeader& header, uint16_t rowBytes);

// Puts the frames of the received super-block at `in` (h rows of h / 2 frames of f bytes) in
// decode order at `out`; the two areas must not overlap.
void DeinterleaveInt4Rows(const uint8_t* in, uint8_t* out, int32_t h, int32_t f);

}  // namespace rmvb
