// SPDX-License-Identifier: LGPL-2.1-or-later
// The access units of one AAC packet as RealMedia files carry them: a 16-bit big-endian field
// whose bits 4 to 7 count the units, one 16-bit big-endian size per unit, then the units' bytes
// one after the other.
#pragma once

#include <cstddef>
#include <cstdint>

namespace opencodecs {

constexpr size_t kMaxAccessUnits = 15;

struct AccessUnit {
    size_t offset;
    size_t length;
};

// Fills `units` and returns their count. A unit that runs past the packet's end is cut to what
// is there; units that start at or past the end, and empty ones, are left out. 0 for a packet
// too short for its size section.
size_t SplitAccessUnits(const uint8_t* packet, size_t size, AccessUnit (&units)[kMaxAccessUnits]);

}  // namespace opencodecs
