// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rvenc/motion.h"

#include <cstdlib>

#include "tools/rvenc/interpolation.h"

namespace rvenc {
namespace {

int Cost(bool rv40, const Plane& source, const Plane& reference, int x0, int y0, MotionVector v) {
    uint8_t block[16 * 16];
    PredictLuma(rv40, reference, x0, y0, v, block, 16, 16);
    int sum = 0;
    for (int y = 0; y < 16; ++y) {
        const uint8_t* s = source.At(x0, y0 + y);
        for (int x = 0; x < 16; ++x) sum += std::abs(s[x] - block[y * 16 + x]);
    }
    return sum;
}

// Moves to the cheapest of the positions `step` units around the best while one is cheaper.
void Refine(bool rv40, const Plane& source, const Plane& reference, int x0, int y0, int step, int rounds, Search& best) {
    const int limit = kSearchRange * (rv40 ? 4 : 3);
    for (int round = 0; round < rounds; ++round) {
        const MotionVector centre = best.v;
        bool moved = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (!dx && !dy) continue;
                const MotionVector v{centre.x + dx * step, centre.y + dy * step};
                if (std::abs(v.x) > limit || std::abs(v.y) > limit) continue;
                const int cost = Cost(rv40, source, reference, x0, y0, v);
                if (cost < best.cost) {
                    best = {v, cost};
                    moved = true;
                }
            }
        if (!moved) return;
    }
}

}  // namespace

Search SearchMotion(bool rv40, const Plane& source, const Plane& reference, int x0, int y0) {
    const int pixel = rv40 ? 4 : 3;
    Search best{MotionVector{}, Cost(rv40, source, reference, x0, y0, MotionVector{})};
    for (int step = 8; step >= 1; step /= 2) Refine(rv40, source, reference, x0, y0, step * pixel, 4, best);
    if (rv40) Refine(rv40, source, reference, x0, y0, 2, 1, best);
    Refine(rv40, source, reference, x0, y0, 1, 1, best);
    return best;
}

void PredictInter(bool rv40, const Frame& reference, Frame& dst, int mbX, int mbY, MotionVector v) {
    PredictLuma(rv40, reference.luma, mbX * 16, mbY * 16, v, dst.luma.At(mbX * 16, mbY * 16), dst.luma.Stride(), 16);
    PredictChroma(rv40, reference.cb, mbX, mbY, v, dst.cb.At(mbX * 8, mbY * 8), dst.cb.Stride());
    PredictChroma(rv40, reference.cr, mbX, mbY, v, dst.cr.At(mbX * 8, mbY * 8), dst.cr.Stride());
}

}  // namespace rvenc
