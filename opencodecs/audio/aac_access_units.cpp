/*
 * Turns the size table at the head of an AAC packet into offset and length pairs that stay within
 * the packet.
 */
#include "opencodecs/audio/aac_access_units.h"

namespace opencodecs {
namespace {

size_t BigEndian16(const uint8_t* at) { return size_t(at[0]) << 8 | at[1]; }

}  // namespace

size_t SplitAccessUnits(const uint8_t* packet, size_t size, AccessUnit (&units)[kMaxAccessUnits]) {
    if (size < 2) return 0;
    // A first field of 0x0020 gives 2 units, so their bytes start at 2 + 2 * 2 = 6; four bits
    // cannot exceed the 15 array slots.
    const size_t count = (BigEndian16(packet) & 0xF0) >> 4;
    const size_t dataStart = 2 + 2 * count;
    if (size < dataStart) return 0;
    size_t found = 0;
    size_t offset = dataStart;
    for (size_t i = 0; i < count && offset < size; ++i) {
        const size_t declared = BigEndian16(packet + 2 + 2 * i);
        const size_t length = declared < size - offset ? declared : size - offset;
        if (length != 0) units[found++] = AccessUnit{offset, length};
        offset += length;
    }
    return found;
}

}  // namespace opencodecs
