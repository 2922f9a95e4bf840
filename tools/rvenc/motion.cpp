// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rvenc/motion.h"

#include <cstdlib>

namespace rvenc {
namespace {

int Sad(const Plane& source, const Plane& reference, int x0, int y0, int dx, int dy) {
    int sum = 0;
    for (int y = 0; y < 16; ++y) {
        const uint8_t* s = source.At(x0, y0 + y);
        const uint8_t* r = reference.At(x0 + dx, y0 + y + dy);
        for (int x = 0; x < 16; ++x) sum += std::abs(s[x] - r[x]);
    }
    return sum;
}

void Copy(const Plane& from, Plane& to, int x, int y, int dx, int dy, int size) {
    for (int j = 0; j < size; ++j) {
        const uint8_t* s = from.At(x + dx, y + j + dy);
        uint8_t* d = to.At(x, y + j);
        for (int i = 0; i < size; ++i) d[i] = s[i];
    }
}

}  // namespace

Search SearchMotion(const Plane& source, const Plane& reference, int x0, int y0) {
    Search best{0, 0, Sad(source, reference, x0, y0, 0, 0)};
    // Diamond steps of 8, 4 and 2 pixels from the best so far.
    for (int step = 8; step >= 2; step /= 2) {
        bool moved = true;
        for (int rounds = 0; moved && rounds < 8; ++rounds) {
            moved = false;
            const int centreX = best.dx, centreY = best.dy;
            const int offsets[4][2] = {{step, 0}, {-step, 0}, {0, step}, {0, -step}};
            for (const auto& o : offsets) {
                const int dx = centreX + o[0], dy = centreY + o[1];
                if (std::abs(dx) > kSearchRange || std::abs(dy) > kSearchRange) continue;
                const int cost = Sad(source, reference, x0, y0, dx, dy);
                if (cost < best.cost) {
                    best = {dx, dy, cost};
                    moved = true;
                }
            }
        }
    }
    return best;
}

void PredictInter(const Frame& reference, Frame& dst, int mbX, int mbY, int dx, int dy) {
    Copy(reference.luma, dst.luma, mbX * 16, mbY * 16, dx, dy, 16);
    Copy(reference.cb, dst.cb, mbX * 8, mbY * 8, dx / 2, dy / 2, 8);
    Copy(reference.cr, dst.cr, mbX * 8, mbY * 8, dx / 2, dy / 2, 8);
}

}  // namespace rvenc
