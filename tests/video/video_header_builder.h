// SPDX-License-Identifier: LGPL-2.1-or-later
// Builds RealVideo stream headers as the container stores them (big-endian fields), for tests
// and the memory benchmark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "common/fourcc.h"

// The fields of a RealVideo stream header; BuildHeader stores them big-endian as the container does.
struct HeaderFields {
    uint32_t codedFourcc = fourcc::RV40;
    uint16_t codedWidth = 320;
    uint16_t codedHeight = 240;
    uint32_t subFormat = 0;
    uint32_t version = 0x40000000;
    uint8_t extraSizes[14] = {};  // header bytes 34 to 47
};

// The header's first size bytes (bytes past 48 hold 0xEE, which nothing may use).
std::vector<uint8_t> BuildHeader(const HeaderFields& fields, size_t size = 48);
