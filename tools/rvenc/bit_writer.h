// SPDX-License-Identifier: LGPL-2.1-or-later
// Bits written most significant first, as the decoders read them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rvenc {

class BitWriter {
public:
    void Put(uint32_t value, int count);
    void PutBit(bool bit) { Put(bit ? 1 : 0, 1); }
    // Interleaved exp-Golomb: each bit of value + 1 after its leading one, preceded by a 0,
    // then a closing 1 (what the decoders read motion vector differences and skip runs with).
    void PutUnsignedGolomb(uint32_t value);
    void PutSignedGolomb(int32_t value);
    void PadToByte();
    void Append(const BitWriter& other);
    size_t BitCount() const { return used_; }
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    size_t used_ = 0;
};

}  // namespace rvenc
