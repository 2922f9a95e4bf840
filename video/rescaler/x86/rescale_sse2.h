// SPDX-License-Identifier: LGPL-2.1-or-later
// The SSE2 kernels that the SSSE3 and AVX2 levels call for rows their own kernels do not take
// (short rows, rows too short for a shuffle window).
#pragma once

#include "video/rescaler/rescale_kernels.h"

#if defined(RMVB_RESCALE_X86)
void BlendRowSse2(uint8_t* destination, const uint8_t* rowA, const uint8_t* rowB, uint32_t width, uint32_t fraction);
void BlendRowsSse2(const RowStrip& strip, uint32_t width, const uint16_t* position, const uint16_t* fraction);
void ResampleRowsTableSse2(const RowStrip& strip, const RowResampleTable& table);
void DoubleRowsSse2(const RowStrip& strip, uint32_t sourceLength);
void HalveRowsSse2(const RowStrip& strip, uint32_t destinationLength);
#endif
