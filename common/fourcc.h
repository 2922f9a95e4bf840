// SPDX-License-Identifier: LGPL-2.1-or-later
// Four-character codes as the host and the codec libraries hold them: first character in the low byte.
#pragma once

#include <cstdint>

// Packs four characters into one integer at compile time, so that stream types can be compared as
// plain 32-bit values; the named codes below are built with it.
constexpr uint32_t MakeFourcc(char a, char b, char c, char d) {
    // Going through uint8_t first keeps a negative char from sign-extending over the higher bytes.
    return uint32_t(uint8_t(a)) | (uint32_t(uint8_t(b)) << 8) | (uint32_t(uint8_t(c)) << 16) |
           (uint32_t(uint8_t(d)) << 24);
}

namespace fourcc {
constexpr uint32_t RV10 = MakeFourcc('R', 'V', '1', '0');
constexpr uint32_t RV20 = MakeFourcc('R', 'V', '2', '0');
constexpr uint32_t RV30 = MakeFourcc('R', 'V', '3', '0');
constexpr uint32_t RV40 = MakeFourcc('R', 'V', '4', '0');
constexpr uint32_t RV41 = MakeFourcc('R', 'V', '4', '1');
// The A is there because an identifier cannot begin with a digit; the code itself is 14_4.
constexpr uint32_t A14_4 = MakeFourcc('1', '4', '_', '4');
constexpr uint32_t A28_8 = MakeFourcc('2', '8', '_', '8');
constexpr uint32_t ATRC = MakeFourcc('A', 'T', 'R', 'C');
constexpr uint32_t COOK = MakeFourcc('C', 'O', 'O', 'K');
constexpr uint32_t DNET = MakeFourcc('D', 'N', 'E', 'T');
constexpr uint32_t SIPR = MakeFourcc('S', 'I', 'P', 'R');
constexpr uint32_t RAAC = MakeFourcc('R', 'A', 'A', 'C');
constexpr uint32_t RACP = MakeFourcc('R', 'A', 'C', 'P');
}  // namespace fourcc

// '0' is 0x30 and lands in the top byte, 'R' is 0x52 in the lowest.
static_assert(fourcc::RV40 == 0x30345652, "first character in the low byte");
static_assert(fourcc::A14_4 == 0x345F3431 && fourcc::RACP == 0x50434152, "audio fourccs");
