// SPDX-License-Identifier: LGPL-2.1-or-later
// The nibble-block swaps that undo the interleaving of SIPR super-blocks, in place.
#pragma once

#include <cstdint>

constexpr int32_t kSiprBlockCount = 96;
constexpr int32_t kSiprPairCount = 38;

// The block pairs, swapped in this order.
extern const uint8_t kSiprSwapPairs[kSiprPairCount][2];

// Takes the first superBlockSize bytes as 4-bit units (low half of a byte first) in 96 blocks
// of b = 2 * superBlockSize / 96 units and swaps the 38 pairs of blocks. Units behind block 95
// stay. When b is even every block is whole bytes and the swap runs on bytes; when b is odd the
// blocks swap as bytes and half-bytes, shifted by half a byte between blocks of odd and even
// number.
void ReorderSiprNibbles(uint8_t* data, int32_t superBlockSize);
