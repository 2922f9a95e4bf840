// SPDX-License-Identifier: LGPL-2.1-or-later
// The SIPR swaps unit by unit: the reference that judges the shipped swaps in the tests and the
// audio benchmark. A library of its own; the plug-in does not link it.
#pragma once

#include <cstddef>
#include <cstdint>

// The 4-bit unit m of the bytes: the low half of a byte first.
uint8_t SiprUnitAt(const uint8_t* data, size_t m);

// The same swaps as ReorderSiprNibbles, one unit at a time.
void ReorderSiprNibblesByUnit(uint8_t* data, int32_t superBlockSize);
