// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rvenc/partitions.h"

#include <cstdlib>

#include "tools/rvenc/macroblock_parts.h"

namespace rvenc {
namespace {

constexpr Shape kShapes[] = {
    {kP16x16, 1, {{0, 2, 2}}},
    {kP16x8, 2, {{0, 2, 1}, {2, 2, 1}}},
    {kP8x16, 2, {{0, 1, 2}, {1, 1, 2}}},
    {kP8x8, 4, {{0, 1, 1}, {1, 1, 1}, {2, 1, 1}, {3, 1, 1}}},
};

// What the decoder knows of the 8x8 blocks around a macroblock, on its grid of four columns:
// row 0 above (1 above left, 2 and 3 above, 4 above right: the slot past the row's end), rows
// 1 and 2 the left neighbour (5, 9) and the macroblock's own blocks (6, 7, 10, 11).
bool Known(const Neighbours& n, int slot) {
    switch (slot) {
        case 1: return n.topLeft;
        case 2: case 3: return n.top;
        case 4: return n.topRight;
        case 5: case 9: return n.left;
        case 6: case 7: case 10: case 11: return true;
        default: return false;
    }
}

// The 8x8 vector at (bx, by) of the picture's grid; the decoder's store has a spare column left
// of the picture that is never written.
MotionVector BlockAt(const PictureState& s, int bx, int by) {
    if (bx < 0) return MotionVector{};
    return s.blockVectors[size_t(by) * size_t(2 * s.source->MbWidth()) + size_t(bx)];
}

int GolombBits(int value) {
    BitWriter w;
    w.PutSignedGolomb(value);
    return int(w.BitCount());
}

// The parts' vectors: each searched from the whole macroblock's, then stored so the next part's
// prediction sees it; the cost counts what the differences take to code.
ShapeChoice TryShape(PictureState& s, int index, const Shape& shape, const Search& whole, int price) {
    const int w = s.source->MbWidth(), x0 = index % w * 16, y0 = index / w * 16;
    ShapeChoice c;
    c.type = shape.type;
    for (int i = 0; i < shape.count; ++i) {
        const Part& p = shape.parts[i];
        Search found = whole;
        if (shape.count > 1)
            found = SearchMotion(s.rv40, s.source->luma, s.reference->luma, x0 + (p.block & 1) * 8, y0 + (p.block >> 1) * 8,
                                 p.width * 8, p.height * 8, whole.v);
        const MotionVector predicted = PredictPartVector(s, index, p);
        c.v[i] = found.v;
        c.cost += found.cost + price * (GolombBits(found.v.x - predicted.x) + GolombBits(found.v.y - predicted.y));
        StorePartVector(s, index, p, found.v);
    }
    return c;
}

}  // namespace

const Shape& ShapeOf(MbType type) {
    for (const Shape& shape : kShapes)
        if (shape.type == type) return shape;
    return kShapes[0];
}

MotionVector PredictPartVector(const PictureState& s, int index, const Part& part) {
    const int w = s.source->MbWidth();
    const Neighbours n = Available(s, index);
    const int bx = index % w * 2 + (part.block & 1), by = index / w * 2 + (part.block >> 1);
    static constexpr int kSlots[4] = {6, 7, 10, 11};
    const int slot = kSlots[part.block];
    // Above right: past the part's width; the last block looks above left instead.
    const int across = part.block == 3 ? -1 : part.width;
    MotionVector a, b, c;
    if (Known(n, slot - 1)) a = BlockAt(s, bx - 1, by);
    b = Known(n, slot - 4) ? BlockAt(s, bx, by - 1) : a;
    if (Known(n, slot + across - 4))
        c = BlockAt(s, bx + across, by - 1);
    else if (Known(n, slot - 4) && (Known(n, slot - 1) || !s.rv40))
        c = BlockAt(s, bx - 1, by - 1);
    else
        c = a;
    return Median(a, b, c);
}

void StorePartVector(PictureState& s, int index, const Part& part, MotionVector v) {
    const int w = s.source->MbWidth(), bx = index % w * 2 + (part.block & 1), by = index / w * 2 + (part.block >> 1);
    for (int j = 0; j < part.height; ++j)
        for (int i = 0; i < part.width; ++i) s.blockVectors[size_t(by + j) * size_t(2 * w) + size_t(bx + i)] = v;
}

ShapeChoice ChooseShape(PictureState& s, int index, const Search& whole) {
    const int price = StepsFor(s).lumaAc / 64 + 1;  // a bit, in luma SAD
    ShapeChoice best;
    bool have = false;
    for (const Shape& shape : kShapes) {
        // 3.0 has no halves
        if (!s.rv40 && (shape.type == kP16x8 || shape.type == kP8x16)) continue;
        ShapeChoice c = TryShape(s, index, shape, whole, price);
        // a partitioned macroblock spends a longer type code; keep one vector unless it pays
        if (shape.type != kP16x16) c.cost += 4 * price;
        if (!have || c.cost < best.cost) {
            best = c;
            have = true;
        }
    }
    const Shape& chosen = ShapeOf(best.type);
    for (int i = 0; i < chosen.count; ++i) StorePartVector(s, index, chosen.parts[i], best.v[i]);
    return best;
}

}  // namespace rvenc
