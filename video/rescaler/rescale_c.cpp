// SPDX-License-Identifier: LGPL-2.1-or-later
// The portable row kernels: the same arithmetic as ResampleLine, arranged as the fast path
// calls it (two-row blends, tables, the exact 2x and 2:1 cases).
#include <cstring>

#include "video/rescaler/rescale_kernels.h"
#include "video/rescaler/rescale_math.h"

// Makes rows one sample at a time, each strip routine looping over the strip's rows. The blend and
// table routes compute samples with InterpolateSample, while the exact 2x and 2:1 routes use
// shortcuts that give the same bytes. The strip routines and the one-row blend are reached through
// one table of function pointers and keep no state between calls.
void ResampleRowTailC(uint8_t* destination, const uint8_t* source, const RowResampleTable& table, uint32_t first) {
    const uint32_t last = table.sourceLength - 1;
    for (uint32_t i = first; i < table.destinationLength; ++i) {
        const uint32_t p = table.position[i];
        const uint32_t b = p < last ? source[p + 1] : source[p];
        destination[i] = InterpolateSample(source[p], b, table.fraction[i]);
    }
}

namespace {

void BlendRowC(uint8_t* destination, const uint8_t* rowA, const uint8_t* rowB, uint32_t width, uint32_t fraction) {
    for (uint32_t x = 0; x < width; ++x) destination[x] = InterpolateSample(rowA[x], rowB[x], fraction);
}

void BlendRowsC(const RowStrip& strip, uint32_t width, const uint16_t* position, const uint16_t* fraction) {
    BlendStripByRows(strip, width, position, fraction, BlendRowC);
}

void ResampleRowsTableC(const RowStrip& strip, const RowResampleTable& table) {
    for (uint32_t r = 0; r < strip.rowCount; ++r) {
        ResampleRowTailC(DestinationRow(strip, r), SourceRow(strip, r), table, 0);
    }
}

void DoubleRowsC(const RowStrip& strip, uint32_t sourceLength) {
    for (uint32_t r = 0; r < strip.rowCount; ++r) {
        uint8_t* destination = DestinationRow(strip, r);
        const uint8_t* source = SourceRow(strip, r);
        // Odd outputs sit halfway (f = 0x8000), where the kernel gives the average rounded down.
        for (uint32_t k = 0; k + 1 < sourceLength; ++k) {
            destination[2 * k] = source[k];
            // With neighbours 10 and 13 the full formula sums to 786421, which shifted right by 16
            // is 11, the same as 23 >> 1.
            destination[2 * k + 1] = static_cast<uint8_t>((source[k] + source[k + 1]) >> 1);
        }
        // The last sample fills both final outputs, having no neighbour to average with. A
        // one-sample row skips the loop and is made here alone.
        destination[2 * sourceLength - 2] = source[sourceLength - 1];
        destination[2 * sourceLength - 1] = source[sourceLength - 1];
    }
}

void HalveRowsC(const RowStrip& strip, uint32_t destinationLength) {
    for (uint32_t r = 0; r < strip.rowCount; ++r) {
        uint8_t* destination = DestinationRow(strip, r);
        const uint8_t* source = SourceRow(strip, r);
        for (uint32_t i = 0; i + 1 < destinationLength; ++i) destination[i] = source[2 * i];
        // The last output takes the last source sample rather than the next even one: 8 samples
        // shrunk to 4 take samples 0, 2, 4 and 7.
        destination[destinationLength - 1] = source[2 * destinationLength - 1];
    }
}

}  // namespace

// Entries match the fields by position. The doubling and halving entries have the same signature,
// so the compiler would accept them swapped.
const RescaleKernels kRescaleKernelsC = {BlendRowsC, BlendRowC, ResampleRowsTableC, DoubleRowsC, HalveRowsC};
