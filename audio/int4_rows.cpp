// SPDX-License-Identifier: LGPL-2.1-or-later
#include "audio/int4_rows.h"

#include <cstddef>
#include <limits>

#include "audio/byte_copy.h"
#include "common/big_endian.h"
#include "common/fourcc.h"

namespace rmvb {

uint16_t RowBytesOf(const uint8_t* convertedCopy) { return NativeU16(convertedCopy + 42); }

int32_t Int4SuperBlockSize(uint32_t streamFourcc, const AudioStreamHeader& header, uint16_t rowBytes) {
    // Widened to 64 bits so that neither h * f nor h * w can overflow before it is tested.
    const int64_t h = header.subPacketCount, f = header.codedFrameSize, w = rowBytes;
    // For example, 12 rows of 228 bytes with frames of 38 pass, since 2 * 228 = 12 * 38 = 456, and
    // give a super-block of 2,736 bytes.
    if (streamFourcc != fourcc::A28_8 || h <= 2 || h % 2 != 0 || f <= 0 || 2 * w != h * f) return 0;
    const int64_t size = h * w;
    return size <= std::numeric_limits<int32_t>::max() / 2 ? int32_t(size) : 0;
}

void DeinterleaveInt4Rows(const uint8_t* in, uint8_t* out, int32_t h, int32_t f) {
    if (h <= 0 || f <= 0) return;
    const size_t frame = size_t(f), perRow = size_t(h / 2), rows = size_t(h);
    // Walks the output in order: place x h + y holds frame x of row y.
    uint8_t* target = out;
    for (size_t x = 0; x < perRow; ++x) {
        // Takes frame x of every row before going on to x + 1. With h = 4 each row holds 2 frames,
        // and the received frames are written in the order 0, 2, 4, 6, 1, 3, 5, 7.
        for (size_t y = 0; y < rows; ++y, target += frame) CopyBytes(target, in + (y * perRow + x) * frame, frame);
    }
}

}  // namespace rmvb
