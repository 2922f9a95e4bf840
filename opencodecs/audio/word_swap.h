// SPDX-License-Identifier: LGPL-2.1-or-later
// DNET frames are stored with the bytes of every 16-bit word swapped; this swaps them back in
// place. A last odd byte has no partner and stays.
#pragma once

#include <cstddef>
#include <cstdint>

namespace opencodecs {

inline void SwapWordBytes(uint8_t* data, size_t size) {
    for (size_t i = 0; i + 1 < size; i += 2) {
        const uint8_t first = data[i];
        data[i] = data[i + 1];
        data[i + 1] = first;
    }
}

}  // namespace opencodecs
