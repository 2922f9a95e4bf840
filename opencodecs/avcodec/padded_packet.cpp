// SPDX-License-Identifier: LGPL-2.1-or-later
#include "opencodecs/avcodec/padded_packet.h"

#include <cstring>

extern "C" {
#include <libavcodec/defs.h>
}

namespace opencodecs {

// Builds each packet in a reused buffer: Start sizes it and zeroes the padding, then Write fills
// in the data.
bool PaddedPacket::Start(size_t size) {
    // The bound keeps size plus padding from wrapping round to a tiny allocation.
    if (size > SIZE_MAX / 2 || !bytes_.Resize(size + AV_INPUT_BUFFER_PADDING_SIZE)) {
        size_ = 0;
        return false;
    }
    size_ = size;
    std::memset(bytes_.data() + size, 0, AV_INPUT_BUFFER_PADDING_SIZE);
    return true;
}

void PaddedPacket::Write(size_t at, const uint8_t* bytes, size_t size) {
    if (size != 0) std::memcpy(bytes_.data() + at, bytes, size);
}

}  // namespace opencodecs
