// SPDX-License-Identifier: LGPL-2.1-or-later
// How the table kernels of the SSSE3 and AVX2 levels choose among their block loops: a source
// row shorter than one window has no blocks and takes the SSE2 pairs kernel; otherwise the loop
// for the table's window width and fractions. Rows<wide, half>::Run is each file's loop.
// Internal linkage: the files that include this are compiled for different instruction sets.
#pragma once

#include "video/rescaler/x86/rescale_sse2.h"

template <template <bool, bool> class Rows>
static inline void ResampleRowsThroughBlocks(const RowStrip& strip, const RowResampleTable& table) {
    using RowsFn = void (*)(const RowStrip&, const RowResampleTable&);
    static const RowsFn kLoops[2][2] = {{Rows<false, false>::Run, Rows<false, true>::Run},
                                        {Rows<true, false>::Run, Rows<true, true>::Run}};
    if (table.blockCount == 0) {
        ResampleRowsTableSse2(strip, table);
    } else {
        kLoops[table.wideWindows][table.halfFractions](strip, table);
    }
}
