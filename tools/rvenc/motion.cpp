// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rvenc/motion.h"

#include <cstdlib>

#include "tools/rvenc/interpolation.h"

namespace rvenc {
namespace {

// Finds the vector that predicts a block of luma with the lowest sum of absolute differences, and
// writes predictions at such vectors. A candidate is interpolated by PredictLuma before it is
// compared, the same call PredictArea makes, so the cost measured is that of the prediction
// finally used. One Search carries the best vector and its cost through the Refine passes, which
// go from coarse steps to single units. Vectors count quarters of a pixel in 4.0 and thirds in
// 3.0.
struct Area {
    int x0, y0, width, height;
};

// Rows of the scratch block lie 16 apart whatever the area's width, so neither width nor height
// may exceed 16.
int Cost(bool rv40, const Plane& source, const Plane& reference, const Area& a, MotionVector v) {
    uint8_t block[16 * 16];
    PredictLuma(rv40, reference, a.x0, a.y0, v, block, 16, a.width, a.height);
    int sum = 0;
    for (int y = 0; y < a.height; ++y) {
        const uint8_t* s = source.At(a.x0, a.y0 + y);
        for (int x = 0; x < a.width; ++x) sum += std::abs(s[x] - block[y * 16 + x]);
    }
    return sum;
}

// Moves to the cheapest of the positions `step` units around the best while one is cheaper.
void Refine(bool rv40, const Plane& source, const Plane& reference, const Area& a, int step, int rounds, Search& best) {
    const int limit = kSearchRange * (rv40 ? 4 : 3);
    for (int round = 0; round < rounds; ++round) {
        // The centre stays put for the whole round while best may change, so a round tests one
        // square of eight positions.
        const MotionVector centre = best.v;
        bool moved = false;
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                if (!dx && !dy) continue;
                const MotionVector v{centre.x + dx * step, centre.y + dy * step};
                if (std::abs(v.x) > limit || std::abs(v.y) > limit) continue;
                const int cost = Cost(rv40, source, reference, a, v);
                if (cost < best.cost) {
                    best = {v, cost};
                    moved = true;
                }
            }
        if (!moved) return;
    }
}

}  // namespace

Search SearchMotion(bool rv40, const Plane& source, const Plane& reference, int x0, int y0, int width, int height,
                    MotionVector start) {
    const int pixel = rv40 ? 4 : 3;
    const Area a{x0, y0, width, height};
    // The zero vector goes first and later ones must be strictly cheaper, so a tie keeps it.
    Search best{MotionVector{}, Cost(rv40, source, reference, a, MotionVector{})};
    if (!(start == MotionVector{})) {
        const int cost = Cost(rv40, source, reference, a, start);
        if (cost < best.cost) best = {start, cost};
    }
    // Steps of 8, 4, 2 and 1 whole pixels: up to 32, 32 - 4 * 4 = 16, 8 and 4 pixels of travel.
    for (int step = 8; step >= 1; step /= 2) Refine(rv40, source, reference, a, step * pixel, 4, best);
    // Halves come before quarters in 4.0; in 3.0 the single-unit round below already reaches both
    // thirds beside a whole pixel.
    if (rv40) Refine(rv40, source, reference, a, 2, 1, best);
    Refine(rv40, source, reference, a, 1, 1, best);
    return best;
}

void PredictArea(bool rv40, const Frame& reference, Frame& dst, int x, int y, int width, int height, MotionVector v) {
    PredictLuma(rv40, reference.luma, x, y, v, dst.luma.At(x, y), dst.luma.Stride(), width, height);
    // Chroma has half the luma's size each way, so position and size must be even; the vector is
    // passed on in luma units.
    const int cx = x / 2, cy = y / 2, cw = width / 2, ch = height / 2;
    PredictChroma(rv40, reference.cb, cx, cy, v, dst.cb.At(cx, cy), dst.cb.Stride(), cw, ch);
    PredictChroma(rv40, reference.cr, cx, cy, v, dst.cr.At(cx, cy), dst.cr.Stride(), cw, ch);
}

}  // namespace rvenc
