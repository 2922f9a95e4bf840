// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rvenc/rv40_loop_filter.h"

#include "tools/rvenc/format_tables.h"
#include "tools/rvenc/rv40_edge_filter.h"

namespace rvenc {
namespace {

// Filters the picture in place, macroblock by macroblock in raster order. For a row, the stored
// masks of intra and separate-DC macroblocks are widened first; then each macroblock gets a fresh
// MbEdges, which Neighbours fills with masks and clip limits, EdgePattern turns into edge bits,
// and the luma and chroma passes read to call FilterEdge. A call works on pixels that earlier
// calls may have changed, so the order of rows, blocks and edges affects the result.
enum Position { kCur, kTop, kLeft, kBottom };

// Bit row * 4 + column stands for one 4x4 luma block, so 0x8888 is bits 3, 7, 11 and 15, the right
// column. The chroma masks use row * 2 + column.
constexpr unsigned kYTopRow = 0x000F, kYLastRow = 0xF000, kYLeftCol = 0x1111, kYRightCol = 0x8888;
constexpr unsigned kCTopRow = 0x3, kCLastRow = 0xC, kCLeftCol = 0x5, kCRightCol = 0xA;

// One macroblock and its neighbours as the filter sees them, with the edges it filters.
struct MbEdges {
    // Indexed by Position; the second index of uvcbp is the chroma plane. A missing neighbour
    // keeps its zero masks and so adds no edges.
    unsigned mvmask[4] = {}, cbp[4] = {}, uvcbp[4][2] = {};
    bool strong[4] = {};
    int clip[4] = {};
    EdgeStrength luma, chroma;
    // Bit n of yH is the top edge of block n, and bit n of yV its left edge. Bits 16 to 19 of yH
    // are the macroblock's bottom edge.
    unsigned yToDeblock = 0, yH = 0, yV = 0;
    unsigned cToDeblock[2] = {}, cH[2] = {}, cV[2] = {};
};

void Neighbours(const FilterFacts& f, int row, int mbX, bool small, MbEdges& e) {
    // The thresholds and all four clip limits use the current macroblock's quantiser; a neighbour
    // affects its limit only through its strong flag.
    const int at = row * f.mbWidth + mbX, q = f.quants[size_t(at)];
    const FormatTables& t = Tables();
    e.luma.alpha = e.chroma.alpha = t.rv40Alpha[q];
    e.luma.beta = e.chroma.beta = t.rv40Beta[q];
    e.luma.betaSmooth = e.chroma.betaSmooth = t.rv40Beta[q] * 3;
    if (small) e.luma.betaSmooth += t.rv40Beta[q];
    const bool available[4] = {true, row > 0, mbX > 0, row < f.mbHeight - 1};
    const int offset[4] = {0, -f.mbWidth, -1, f.mbWidth};
    const bool curStrong = f.intra[size_t(at)] || f.separateDc[size_t(at)];
    for (int i = 0; i < 4; ++i) {
        e.strong[i] = curStrong;  // a missing neighbour counts as the same kind
        if (available[i]) {
            const size_t pos = size_t(at + offset[i]);
            e.mvmask[i] = f.deblock[pos];
            e.cbp[i] = f.lumaCoded[pos];
            e.uvcbp[i][0] = f.chromaCoded[pos] & 0xFu;
            e.uvcbp[i][1] = unsigned(f.chromaCoded[pos]) >> 4;
            e.strong[i] = f.intra[pos] || f.separateDc[pos];
        }
        e.clip[i] = t.rv40Clip[e.strong[i] + 1][q];
    }
}

// Which edges to filter: those of coded blocks or motion edges on either side; none at the
// picture's edges, and the bottom edge not where the strong filter takes it on the next row.
void EdgePattern(const FilterFacts& f, int row, int mbX, MbEdges& e) {
    const bool lastRow = row == f.mbHeight - 1, strongBelow = e.strong[kCur] || e.strong[kBottom];
    e.yToDeblock = e.mvmask[kCur] | (e.mvmask[kBottom] << 16);
    // A coded block also marks the edge beneath it: bit 5 moves to bit 9, and bits 12 to 15 move
    // to the bottom edge. The last block row of the macroblock above lands on bits 0 to 3.
    e.yH = e.yToDeblock | ((e.cbp[kCur] << 4) & ~kYTopRow) | ((e.cbp[kTop] & kYLastRow) >> 12);
    // The right edge of a coded block is the left edge of the next. Bit 3 would land on bit 4,
    // which starts the next block row, so the left column is masked out and filled from the left
    // macroblock.
    e.yV = e.yToDeblock | ((e.cbp[kCur] << 1) & ~kYLeftCol) | ((e.cbp[kLeft] & kYRightCol) >> 3);
    if (!mbX) e.yV &= ~kYLeftCol;
    if (!row) e.yH &= ~kYTopRow;
    if (lastRow || strongBelow) e.yH &= ~(kYTopRow << 16);
    for (int i = 0; i < 2; ++i) {
        e.cToDeblock[i] = (e.uvcbp[kBottom][i] << 4) | e.uvcbp[kCur][i];
        e.cV[i] = e.cToDeblock[i] | ((e.uvcbp[kCur][i] << 1) & ~kCLeftCol) | ((e.uvcbp[kLeft][i] & kCRightCol) >> 1);
        e.cH[i] = e.cToDeblock[i] | ((e.uvcbp[kTop][i] & kCLastRow) >> 2) | (e.uvcbp[kCur][i] << 2);
        if (!mbX) e.cV[i] &= ~kCLeftCol;
        if (!row) e.cH[i] &= ~kCTopRow;
        if (lastRow || strongBelow) e.cH[i] &= ~(kCTopRow << 4);
    }
}

// Blocks filter the edge below them, so a normal top edge of the macroblock was already done from
// the row above. A strong one is done here, where EdgePattern had dropped it from that row.
void FilterLuma(Plane& plane, int row, int mbX, const MbEdges& e) {
    const ptrdiff_t stride = plane.Stride();
    const bool strongLeft = e.strong[kCur] || e.strong[kLeft], strongTop = e.strong[kCur] || e.strong[kTop];
    for (int j = 0; j < 16; j += 4)
        for (int i = 0; i < 4; ++i) {
            uint8_t* y = plane.At(mbX * 16 + i * 4, row * 16 + j);
            const int ij = i + j, dither = j ? ij : i * 4;
            const int clipCur = e.yToDeblock & (1u << ij) ? e.clip[kCur] : 0;
            // the edge below this block, from the top of the block below
            if (e.yH & (0x10u << ij)) {
                // For j = 12 this bit belongs to the macroblock below. The current limit still
                // fits: the edge survives EdgePattern only when neither side is strong, which
                // makes both limits equal.
                const int clipBottom = e.yToDeblock & (0x10u << ij) ? e.clip[kCur] : 0;
                FilterEdge(y + 4 * stride, stride, 1, e.luma, clipBottom, clipCur, dither, false, false);
            }
            const int clipLeft = i ? (e.yToDeblock & (1u << (ij - 1)) ? e.clip[kCur] : 0)
                                   : (e.mvmask[kLeft] & (0x8u << j) ? e.clip[kLeft] : 0);
            if (e.yV & (1u << ij) && (i || !strongLeft))
                FilterEdge(y, 1, stride, e.luma, clipCur, clipLeft, dither, false, false);
            if (!j && e.yH & (1u << i) && strongTop) {
                const int clipTop = e.mvmask[kTop] & (0x1000u << i) ? e.clip[kTop] : 0;
                FilterEdge(y, stride, 1, e.luma, clipCur, clipTop, dither, false, true);
            }
            // A strong left edge waits until after the strong top edge, while a normal one is
            // filtered before it.
            if (e.yV & (1u << ij) && !i && strongLeft) FilterEdge(y, 1, stride, e.luma, clipCur, clipLeft, dither, false, true);
        }
}

void FilterChroma(Plane& plane, int k, int row, int mbX, const MbEdges& e) {
    const ptrdiff_t stride = plane.Stride();
    const bool strongLeft = e.strong[kCur] || e.strong[kLeft], strongTop = e.strong[kCur] || e.strong[kTop];
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            uint8_t* c = plane.At(mbX * 8 + i * 4, row * 8 + j * 4);
            const int ij = i + j * 2;
            const int clipCur = e.cToDeblock[k] & (1u << ij) ? e.clip[kCur] : 0;
            // For j = 1 these are bits 4 and 5, the top blocks of the macroblock below.
            if (e.cH[k] & (1u << (ij + 2))) {
                const int clipBottom = e.cToDeblock[k] & (1u << (ij + 2)) ? e.clip[kCur] : 0;
                FilterEdge(c + 4 * stride, stride, 1, e.chroma, clipBottom, clipCur, i * 8, true, false);
            }
            const int clipLeft = i ? (e.cToDeblock[k] & (1u << (ij - 1)) ? e.clip[kCur] : 0)
                                   : (e.uvcbp[kLeft][k] & (1u << (2 * j + 1)) ? e.clip[kLeft] : 0);
            if (e.cV[k] & (1u << ij) && (i || !strongLeft))
                FilterEdge(c, 1, stride, e.chroma, clipCur, clipLeft, j * 8, true, false);
            if (!j && e.cH[k] & (1u << ij) && strongTop) {
                const int clipTop = e.uvcbp[kTop][k] & (1u << (ij + 2)) ? e.clip[kTop] : 0;
                FilterEdge(c, stride, 1, e.chroma, clipCur, clipTop, i * 8, true, true);
            }
            if (e.cV[k] & (1u << ij) && !i && strongLeft) FilterEdge(c, 1, stride, e.chroma, clipCur, clipLeft, j * 8, true, true);
        }
}

void FilterRow(FilterFacts& f, Frame& picture, int row) {
    // Widening covers the whole row before any filtering, and the row above had its turn in the
    // previous call. The row below is still read with its masks as they came in.
    for (int mbX = 0; mbX < f.mbWidth; ++mbX) {
        const size_t at = size_t(row * f.mbWidth + mbX);
        if (f.intra[at] || f.separateDc[at]) f.lumaCoded[at] = f.deblock[at] = 0xFFFF;
        if (f.intra[at]) f.chromaCoded[at] = 0xFF;
    }
    const bool small = picture.width * picture.height <= 176 * 144;
    for (int mbX = 0; mbX < f.mbWidth; ++mbX) {
        MbEdges e;
        Neighbours(f, row, mbX, small, e);
        EdgePattern(f, row, mbX, e);
        FilterLuma(picture.luma, row, mbX, e);
        FilterChroma(picture.cb, 0, row, mbX, e);
        FilterChroma(picture.cr, 1, row, mbX, e);
    }
}

}  // namespace

void FilterRv40(FilterFacts& facts, Frame& picture) {
    for (int row = 0; row < facts.mbHeight; ++row) FilterRow(facts, picture, row);
}

}  // namespace rvenc
