// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rvenc/intra4x4_prediction.h"

namespace rvenc {
namespace {

// What the decoder runs once it has replaced modes whose neighbours are missing.
enum class Kind {
    // The NoDown kinds stay clear of l[4..7], the samples below left, which Load leaves at 0 when
    // they are not available.
    Dc, LeftDc, TopDc, Dc128, Vertical, Horizontal, DownRight, DownLeft, DownLeftNoDown,
    VerticalRight, VerticalLeft, VerticalLeftNoDown, HorizontalUp, HorizontalUpNoDown, HorizontalDown
};

Kind Resolve(int mode, const BlockEdges& e) {
    // Indexed by the coded mode value, so the order has to follow Intra4x4Mode.
    static constexpr Kind kCoded[kIntra4x4Modes] = {Kind::Dc, Kind::Vertical, Kind::Horizontal, Kind::DownRight,
                                                    Kind::DownLeft, Kind::VerticalRight, Kind::VerticalLeft,
                                                    Kind::HorizontalUp, Kind::HorizontalDown};
    Kind k = kCoded[mode];
    // With neither side present every mode ends as the flat 128, which needs no neighbour.
    if (!e.up && !e.left) return Kind::Dc128;
    // With one side missing, DC averages the side that is there, and the straight mode that needs
    // the missing side turns into the other one.
    if (!e.up) {
        if (k == Kind::Vertical) k = Kind::Horizontal;
        if (k == Kind::Dc) k = Kind::LeftDc;
    } else if (!e.left) {
        if (k == Kind::Horizontal) k = Kind::Vertical;
        if (k == Kind::Dc) k = Kind::TopDc;
        if (k == Kind::DownLeft) k = Kind::DownLeftNoDown;
    }
    // These are the three modes that read the left column below the block. The test follows the
    // substitutions above, so it works on the mode that will really run.
    if (!e.down) {
        if (k == Kind::DownLeft) k = Kind::DownLeftNoDown;
        if (k == Kind::HorizontalUp) k = Kind::HorizontalUpNoDown;
        if (k == Kind::VerticalLeft) k = Kind::VerticalLeftNoDown;
    }
    return k;
}

// The neighbours: t[0..7] above and above right, l[0..7] left and below, lt the corner.
struct Edge {
    int t[8], l[8], lt;
};

// Both the row above and the left column are read even when just one of them counts as available,
// so both must be addressable. For the modes UsableMode admits, Resolve then picks a kind that
// ignores the missing side.
Edge Load(const BlockEdges& e, const uint8_t* dst, ptrdiff_t stride) {
    Edge g{};
    for (int i = 0; i < 4; ++i) {
        g.t[i] = dst[i - stride];
        g.l[i] = dst[i * stride - 1];
        // The flag guards the read itself, since those rows lie below the block and may not be
        // decoded yet.
        g.l[4 + i] = e.down ? dst[(4 + i) * stride - 1] : 0;
        // Without the samples above right the decoder repeats the last one above.
        g.t[4 + i] = e.right ? dst[4 + i - stride] : dst[3 - stride];
    }
    g.lt = dst[-1 - stride];
    return g;
}

using Block = int[4][4];  // [y][x]

void Flat(Block p, int v) {
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) p[y][x] = v;
}

// Samples along a diagonal x + y = d take value v[d].
void AlongDownLeft(Block p, const int v[7]) {
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) p[y][x] = v[x + y];
}

void DownRight(Block p, const Edge& g) {
    const int* t = g.t;
    const int* l = g.l;
    // v runs along the edge from the bottom left, over the corner, to the top right, each value a
    // 1-2-1 filter centred on l[2], l[1], l[0], lt, t[0], t[1] and t[2] in turn.
    const int v[7] = {(l[3] + 2 * l[2] + l[1] + 2) >> 2, (l[2] + 2 * l[1] + l[0] + 2) >> 2,
                      (l[1] + 2 * l[0] + g.lt + 2) >> 2, (l[0] + 2 * g.lt + t[0] + 2) >> 2,
                      (g.lt + 2 * t[0] + t[1] + 2) >> 2, (t[0] + 2 * t[1] + t[2] + 2) >> 2,
                      (t[1] + 2 * t[2] + t[3] + 2) >> 2};
    // x - y is constant along a down-right diagonal, and the 3 shifts its range of -3..3 to 0..6.
    // The bottom left sample, x = 0 and y = 3, takes v[0].
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) p[y][x] = v[3 + x - y];
}

void DownLeft(Block p, const Edge& g, bool down) {
    const int* t = g.t;
    const int* l = g.l;
    int v[7];
    // Each value averages a 1-2-1 filter of the row above with the same filter of the left column:
    // the weights add up to 8 and the two roundings of 2 make the half. The last diagonal runs out
    // of samples and takes two from each side.
    if (down) {
        for (int d = 0; d < 6; ++d)
            v[d] = (t[d] + t[d + 2] + 2 * t[d + 1] + 2 + l[d] + l[d + 2] + 2 * l[d + 1] + 2) >> 3;
        v[6] = (t[6] + t[7] + 1 + l[6] + l[7] + 1) >> 2;
    } else {
        // The same filters with l[3] repeated for the missing samples: l[2] + 3 * l[3] is l[2] + 2
        // * l[4] + l[5] once the clamped samples are merged, and from the fourth diagonal on the
        // left side is l[3] alone.
        v[0] = (t[0] + t[2] + 2 * t[1] + 2 + l[0] + l[2] + 2 * l[1] + 2) >> 3;
        v[1] = (t[1] + t[3] + 2 * t[2] + 2 + l[1] + l[3] + 2 * l[2] + 2) >> 3;
        v[2] = (t[2] + t[4] + 2 * t[3] + 2 + l[2] + 3 * l[3] + 2) >> 3;
        for (int d = 3; d < 6; ++d) v[d] = (t[d] + t[d + 2] + 2 * t[d + 1] + 2 + l[3] * 4 + 2) >> 3;
        v[6] = (t[6] + t[7] + 1 + 2 * l[3] + 1) >> 2;
    }
    AlongDownLeft(p, v);
}

void VerticalRight(Block p, const Edge& g) {
    const int* t = g.t;
    const int* l = g.l;
    const int lt = g.lt;
    // Rows 2 and 3 repeat rows 0 and 1 moved one sample to the right, which the double assignments
    // express. The gap this opens in column 0 is filled from the left column.
    p[0][0] = p[2][1] = (lt + t[0] + 1) >> 1;
    p[0][1] = p[2][2] = (t[0] + t[1] + 1) >> 1;
    p[0][2] = p[2][3] = (t[1] + t[2] + 1) >> 1;
    p[0][3] = (t[2] + t[3] + 1) >> 1;
    p[1][0] = p[3][1] = (l[0] + 2 * lt + t[0] + 2) >> 2;
    p[1][1] = p[3][2] = (lt + 2 * t[0] + t[1] + 2) >> 2;
    p[1][2] = p[3][3] = (t[0] + 2 * t[1] + t[2] + 2) >> 2;
    p[1][3] = (t[1] + 2 * t[2] + t[3] + 2) >> 2;
    p[2][0] = (lt + 2 * l[0] + l[1] + 2) >> 2;
    p[3][0] = (l[0] + 2 * l[1] + l[2] + 2) >> 2;
}

void VerticalLeft(Block p, const Edge& g, bool down) {
    const int* t = g.t;
    const int* l = g.l;
    // Only the fifth left sample can be missing here, and l[3] takes its place.
    const int l4 = down ? l[4] : l[3];
    // Rows 2 and 3 repeat rows 0 and 1 moved one sample to the left, so new values enter at the
    // right end. The first sample of rows 0 and 1 also blends in the left column, with weights
    // that add up to 8.
    p[0][0] = (2 * t[0] + 2 * t[1] + l[1] + 2 * l[2] + l[3] + 4) >> 3;
    p[0][1] = p[2][0] = (t[1] + t[2] + 1) >> 1;
    p[0][2] = p[2][1] = (t[2] + t[3] + 1) >> 1;
    p[0][3] = p[2][2] = (t[3] + t[4] + 1) >> 1;
    p[2][3] = (t[4] + t[5] + 1) >> 1;
    p[1][0] = (t[0] + 2 * t[1] + t[2] + l[2] + 2 * l[3] + l4 + 4) >> 3;
    p[1][1] = p[3][0] = (t[1] + 2 * t[2] + t[3] + 2) >> 2;
    p[1][2] = p[3][1] = (t[2] + 2 * t[3] + t[4] + 2) >> 2;
    p[1][3] = p[3][2] = (t[3] + 2 * t[4] + t[5] + 2) >> 2;
    p[3][3] = (t[4] + 2 * t[5] + t[6] + 2) >> 2;
}

void HorizontalUp(Block p, const Edge& g, bool down) {
    const int* t = g.t;
    const int* l = g.l;
    // Samples with equal x + 2 * y share a value, such as (2, 0) and (0, 1). Up to a sum of 5 the
    // row above and the left column are blended; beyond 6 the left column alone counts.
    p[0][0] = (t[1] + 2 * t[2] + t[3] + 2 * l[0] + 2 * l[1] + 4) >> 3;
    p[0][1] = (t[2] + 2 * t[3] + t[4] + l[0] + 2 * l[1] + l[2] + 4) >> 3;
    p[0][2] = p[1][0] = (t[3] + 2 * t[4] + t[5] + 2 * l[1] + 2 * l[2] + 4) >> 3;
    p[0][3] = p[1][1] = (t[4] + 2 * t[5] + t[6] + l[1] + 2 * l[2] + l[3] + 4) >> 3;
    p[1][2] = p[2][0] = (t[5] + 2 * t[6] + t[7] + 2 * l[2] + 2 * l[3] + 4) >> 3;
    // t[7] is the last sample above, so it also stands in for the one after it. l[3] is repeated
    // in the same way here even when l[4] is available.
    p[1][3] = p[2][1] = (t[6] + 3 * t[7] + l[2] + 3 * l[3] + 4) >> 3;
    if (down) {
        p[2][3] = p[3][1] = (l[3] + 2 * l[4] + l[5] + 2) >> 2;
        p[3][0] = p[2][2] = (t[6] + t[7] + l[3] + l[4] + 2) >> 2;
        p[3][2] = (l[4] + l[5] + 1) >> 1;
        p[3][3] = (l[4] + 2 * l[5] + l[6] + 2) >> 2;
    } else {
        // What the formulas above give when l[4..6] all equal l[3]: for instance (4 * l[3] + 2) >>
        // 2 is l[3].
        p[2][3] = p[3][1] = l[3];
        p[3][0] = p[2][2] = (t[6] + t[7] + 2 * l[3] + 2) >> 2;
        p[3][2] = p[3][3] = l[3];
    }
}

void HorizontalDown(Block p, const Edge& g) {
    const int* t = g.t;
    const int* l = g.l;
    const int lt = g.lt;
    // The mirror image of VerticalRight, with the roles of row and column and of t and l
    // exchanged. Each row repeats the one above it moved two samples to the right, and its first
    // two samples are new.
    p[0][0] = p[1][2] = (lt + l[0] + 1) >> 1;
    p[0][1] = p[1][3] = (l[0] + 2 * lt + t[0] + 2) >> 2;
    p[0][2] = (lt + 2 * t[0] + t[1] + 2) >> 2;
    p[0][3] = (t[0] + 2 * t[1] + t[2] + 2) >> 2;
    p[1][0] = p[2][2] = (l[0] + l[1] + 1) >> 1;
    p[1][1] = p[2][3] = (lt + 2 * l[0] + l[1] + 2) >> 2;
    p[2][0] = p[3][2] = (l[1] + l[2] + 1) >> 1;
    p[2][1] = p[3][3] = (l[0] + 2 * l[1] + l[2] + 2) >> 2;
    p[3][0] = (l[2] + l[3] + 1) >> 1;
    p[3][1] = (l[1] + 2 * l[2] + l[3] + 2) >> 2;
}

void Run(Kind k, const Edge& g, Block p) {
    const int* t = g.t;
    const int* l = g.l;
    switch (k) {
        // The added constant is half the divisor, so the mean is rounded. Four samples of 100
        // above and four of 50 to the left give 604 >> 3 = 75.
        case Kind::Dc: return Flat(p, (t[0] + t[1] + t[2] + t[3] + l[0] + l[1] + l[2] + l[3] + 4) >> 3);
        case Kind::LeftDc: return Flat(p, (l[0] + l[1] + l[2] + l[3] + 2) >> 2);
        case Kind::TopDc: return Flat(p, (t[0] + t[1] + t[2] + t[3] + 2) >> 2);
        case Kind::Dc128: return Flat(p, 128);
        case Kind::Vertical:
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) p[y][x] = t[x];
            return;
        case Kind::Horizontal:
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x) p[y][x] = l[y];
            return;
        case Kind::DownRight: return DownRight(p, g);
        case Kind::DownLeft: return DownLeft(p, g, true);
        case Kind::DownLeftNoDown: return DownLeft(p, g, false);
        case Kind::VerticalRight: return VerticalRight(p, g);
        case Kind::VerticalLeft: return VerticalLeft(p, g, true);
        case Kind::VerticalLeftNoDown: return VerticalLeft(p, g, false);
        case Kind::HorizontalUp: return HorizontalUp(p, g, true);
        case Kind::HorizontalUpNoDown: return HorizontalUp(p, g, false);
        case Kind::HorizontalDown: return HorizontalDown(p, g);
    }
}

}  // namespace

bool UsableMode(int mode, const BlockEdges& e) {
    switch (mode) {
        // DC passes without any neighbour because Resolve has a form of it for every case, so at
        // least one mode is usable for each block.
        case kDc4x4: return true;
        case kVertical4x4: return e.up;
        case kHorizontal4x4: return e.left;
        default: return e.up && e.left;
    }
}

void Predict4x4(int mode, const BlockEdges& edges, uint8_t* dst, ptrdiff_t stride) {
    // Read everything first: the block is written over in place.
    const Edge g = edges.up || edges.left ? Load(edges, dst, stride) : Edge{};
    Block p;
    Run(Resolve(mode, edges), g, p);
    // No clipping is needed: each predictor is a weighted mean whose weights add up to its
    // divisor. The block's own samples are not an input, so a caller may try one mode after
    // another at the same place.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) dst[y * stride + x] = uint8_t(p[y][x]);
}

}  // namespace rvenc
