// SPDX-License-Identifier: LGPL-2.1-or-later
// The coefficients of one 4x4 block and a macroblock's coded-block pattern, in the formats'
// variable-length codes.
#pragma once

#include <cstdint>

#include "tools/rvenc/bit_writer.h"
#include "tools/rvenc/code_books.h"

namespace rvenc {

// Levels row-major (row * 4 + column). `first` picks the first-pattern table, `other` the
// second and third. A block of zeros is still coded (the DC block of a 16x16 intra macroblock
// always is); returns false when a symbol has no code in the set.
bool WriteBlock(BitWriter& out, const CoefficientCodes& codes, int first, int other, const int levels[16]);

// Bits 0-15: the luma blocks (row * 4 + column), 16-19 the U blocks, 20-23 the V blocks.
// `table` is 1 for 16x16 intra macroblocks. Returns the pattern as coded: blocks the set cannot
// signal alone are added (the caller codes them as blocks of zeros).
uint32_t CodablePattern(const CoefficientCodes& codes, int table, uint32_t cbp);
void WritePattern(BitWriter& out, const CoefficientCodes& codes, int table, uint32_t cbp);

}  // namespace rvenc
