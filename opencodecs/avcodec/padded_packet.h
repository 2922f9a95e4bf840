// SPDX-License-Identifier: LGPL-2.1-or-later
// The bytes of one packet as libavcodec reads them: copied out of the host's memory (which
// carries no padding) into a buffer that grows only when a packet is larger than any before,
// with zeroed padding behind the data so the bitstream readers may read ahead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/nothrow_storage.h"

namespace opencodecs {

class PaddedPacket {
public:
    // Starts a packet of `size` bytes; false when out of memory. The bytes are then written
    // with Write; the padding is zero.
    bool Start(size_t size);
    // Copies `size` bytes to offset `at`; the caller keeps within the size given to Start.
    void Write(size_t at, const uint8_t* bytes, size_t size);

    uint8_t* Data() { return bytes_.data(); }
    size_t Size() const { return size_; }

private:
    PodBuffer<uint8_t> bytes_;
    size_t size_ = 0;
};

}  // namespace opencodecs
