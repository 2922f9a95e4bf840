// SPDX-License-Identifier: LGPL-2.1-or-later
#include "opencodecs/audio/aac_access_units.h"

#include "common/big_endian.h"

namespace opencodecs {

size_t SplitAccessUnits(const uint8_t* packet, size_t size, AccessUnit (&units)[kMaxAccessUnits]) {
    BigEndianReader fields(packet, size);
    // A packet too short for the count gives 0 units: the reader yields 0.
    const size_t count = (fields.U16(0) & 0xF0) >> 4;
    const size_t dataStart = 2 + 2 * count;
    if (size < dataStart) return 0;
    size_t found = 0;
    size_t offset = dataStart;
    for (size_t i = 0; i < count && offset < size; ++i) {
        const size_t declared = fields.U16(2 + 2 * i);
        const size_t length = declared < size - offset ? declared : size - offset;
        if (length != 0) units[found++] = AccessUnit{offset, length};
        offset += length;
    }
    return found;
}

}  // namespace opencodecs
