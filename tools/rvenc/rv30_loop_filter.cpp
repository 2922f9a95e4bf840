// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rvenc/rv30_loop_filter.h"

#include <algorithm>

#include "tools/rvenc/format_tables.h"

namespace rvenc {
namespace {

// `src` is the first sample after the edge, `across` steps over it, `along` down it.
void WeakFilter(uint8_t* src, ptrdiff_t across, ptrdiff_t along, int limit) {
    // With samples 100, 100 before the edge and 108, 108 after it, diff is (-8 + 32) >> 3 = 3,
    // giving 103 and 105; a limit of 2 gives 102 and 106. Both samples move by the same amount in
    // opposite directions, and diff is computed before either is written.
    for (int i = 0; i < 4; ++i, src += along) {
        int diff = ((src[-2 * across] - src[across]) - (src[-across] - src[0]) * 4) >> 3;
        diff = std::clamp(diff, -limit, limit);
        src[-across] = uint8_t(std::clamp(src[-across] + diff, 0, 255));
        src[0] = uint8_t(std::clamp(src[0] - diff, 0, 255));
    }
}

// The limit depends on the macroblock's own quantiser, which slices can vary. A limit of zero
// leaves the edge untouched.
int Limit(const FilterFacts& f, size_t at) { return Tables().rv30Limit[f.quants[at]]; }

// A block's left edge is filtered when it or its left neighbour is coded (or marked), with
// the limit of the macroblock the marked block belongs to.
void VerticalEdges(const FilterFacts& f, Frame& picture, int row, int mbX) {
    const size_t at = size_t(row * f.mbWidth + mbX);
    // In the first column at - 1 would be the last macroblock of the row above, so the left
    // neighbour is read only when mbX is not zero. The loops below start at i = 1 there for the
    // same reason, which also leaves the picture's border unfiltered.
    const int cur = Limit(f, at), left = mbX ? Limit(f, at - 1) : 0;
    for (int j = 0; j < 16; j += 4)
        for (int i = !mbX; i < 4; ++i) {
            // Bits run in raster order, j already being a multiple of 4. Block 4, at the left of
            // the second row, has bit 7 of the left macroblock as its neighbour, hence the + 3.
            // When both blocks are marked, this macroblock's limit wins.
            const int ij = i + j;
            int limit = 0;
            if (f.deblock[at] & (1u << ij))
                limit = cur;
            else if (!i && f.deblock[at - 1] & (1u << (ij + 3)))
                limit = left;
            else if (i && f.deblock[at] & (1u << (ij - 1)))
                limit = cur;
            if (limit) WeakFilter(picture.luma.At(mbX * 16 + i * 4, row * 16 + j), 1, picture.luma.Stride(), limit);
        }
    for (int k = 0; k < 2; ++k) {
        Plane& plane = k ? picture.cr : picture.cb;
        // One byte holds both chroma planes, four blocks each: Cb in the low four bits, Cr in the
        // high four.
        const unsigned coded = (f.chromaCoded[at] >> (k * 4)) & 0xFu, leftCoded = mbX ? (f.chromaCoded[at - 1] >> (k * 4)) & 0xFu : 0;
        for (int j = 0; j < 2; ++j)
            for (int i = !mbX; i < 2; ++i) {
                // On the 2x2 chroma grid the neighbour of block 2 is the left macroblock's block
                // 3, hence the + 1.
                const int ij = i + j * 2;
                int limit = 0;
                if (coded & (1u << ij))
                    limit = cur;
                else if (!i && leftCoded & (1u << (ij + 1)))
                    limit = left;
                else if (i && coded & (1u << (ij - 1)))
                    limit = cur;
                if (limit) WeakFilter(plane.At(mbX * 8 + i * 4, row * 8 + j * 4), 1, plane.Stride(), limit);
            }
    }
}

// A block's top edge likewise, with the block above. The decoder tests the chroma block of
// this macroblock itself in the first row of its coded-block bits, U's for both planes.
void HorizontalEdges(const FilterFacts& f, Frame& picture, int row, int mbX) {
    // In the first row this index wraps round, being unsigned, so it must not be used unless row
    // is non-zero; the j loops then start past the picture's top border.
    const size_t at = size_t(row * f.mbWidth + mbX), above = at - size_t(f.mbWidth);
    const int cur = Limit(f, at), top = row ? Limit(f, above) : 0;
    for (int j = row ? 0 : 4; j < 16; j += 4)
        for (int i = 0; i < 4; ++i) {
            // The bottom row of the macroblock above holds bits 12 to 15, so block 2 looks at bit
            // 14 there.
            const int ij = i + j;
            int limit = 0;
            if (f.deblock[at] & (1u << ij))
                limit = cur;
            else if (!j && f.deblock[above] & (1u << (ij + 12)))
                limit = top;
            else if (j && f.deblock[at] & (1u << (ij - 4)))
                limit = cur;
            // The steps are swapped against VerticalEdges: across the edge is now one row, along
            // it one sample.
            if (limit) WeakFilter(picture.luma.At(mbX * 16 + i * 4, row * 16 + j), picture.luma.Stride(), 1, limit);
        }
    for (int k = 0; k < 2; ++k) {
        Plane& plane = k ? picture.cr : picture.cb;
        const unsigned coded = (f.chromaCoded[at] >> (k * 4)) & 0xFu, topCoded = row ? (f.chromaCoded[above] >> (k * 4)) & 0xFu : 0;
        for (int j = row ? 0 : 1; j < 2; ++j)
            for (int i = 0; i < 2; ++i) {
                const int ij = i + j * 2;
                int limit = 0;
                if (f.chromaCoded[at] & (1u << ij))
                    limit = cur;
                else if (!j && topCoded & (1u << (ij + 2)))
                    limit = top;
                else if (j && coded & (1u << (ij - 2)))
                    limit = cur;
                if (limit) WeakFilter(plane.At(mbX * 8 + i * 4, row * 8 + j * 4), plane.Stride(), 1, limit);
            }
    }
}

}  // namespace

// The order of the passes shapes the result, as later edges read samples that earlier ones have
// moved. A row's horizontal edges also change the last line of the row above, whose own vertical
// edges are done by then.
void FilterRv30(FilterFacts& f, Frame& picture) {
    for (int row = 0; row < f.mbHeight; ++row) {
        // The marks are set for the whole row before any edge is filtered, and stay for the next
        // row, which tests them as its neighbours above.
        for (int mbX = 0; mbX < f.mbWidth; ++mbX) {
            const size_t at = size_t(row * f.mbWidth + mbX);
            // A separate DC marks only the luma blocks; chroma is wholly marked for intra
            // macroblocks alone.
            if (f.intra[at] || f.separateDc[at]) f.deblock[at] = 0xFFFF;
            if (f.intra[at]) f.chromaCoded[at] = 0xFF;
        }
        for (int mbX = 0; mbX < f.mbWidth; ++mbX) VerticalEdges(f, picture, row, mbX);
        for (int mbX = 0; mbX < f.mbWidth; ++mbX) HorizontalEdges(f, picture, row, mbX);
    }
}

}  // namespace rvenc
