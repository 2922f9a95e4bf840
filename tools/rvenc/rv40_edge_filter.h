// SPDX-License-Identifier: LGPL-2.1-or-later
// The 4.0 decoder's filter of one edge four samples long: it measures how smooth each side is,
// then applies the strong filter (at macroblock edges of intra or separate-DC macroblocks, when
// both sides are smooth), the weak one on both sides, on one side, or nothing.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rvenc {

struct EdgeStrength {
    int alpha = 0, beta = 0;
    int betaSmooth = 0;  // what the sides' second differences must stay below for the strong filter
};

// `src` is the first sample after the edge; `across` steps over the edge, `along` down it.
// `clipAfter`, `clipBefore`: how far the weak filter may move the samples next to the edge on
// each side (0 where that side's block is neither coded nor on a motion edge). `dither` picks
// the strong filter's rounding offsets; `macroblockEdge` allows the strong filter.
void FilterEdge(uint8_t* src, ptrdiff_t across, ptrdiff_t along, const EdgeStrength& s, int clipAfter, int clipBefore,
                int dither, bool chroma, bool macroblockEdge);

}  // namespace rvenc
