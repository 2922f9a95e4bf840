// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rvenc/intra_prediction.h"

#include "tools/rvenc/frame.h"

namespace rvenc {
namespace {

void Fill(uint8_t* dst, ptrdiff_t stride, int size, int value) {
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) dst[y * stride + x] = uint8_t(value);
}

// The DC value from the neighbours available: both give the rounded mean of 2 * size samples.
// The 8x8 chroma rule of these formats takes all of its top and left samples too.
int DcValue(bool up, bool left, int size, const uint8_t* dst, ptrdiff_t stride) {
    int sum = 0, count = 0;
    if (up)
        for (int x = 0; x < size; ++x, ++count) sum += dst[x - stride];
    if (left)
        for (int y = 0; y < size; ++y, ++count) sum += dst[y * stride - 1];
    if (!count) return 128;
    return (sum + count / 2) / count;
}

// The decoders' plane: gradients from the row above and the column to the left (the corner
// sample between them included), rounded their way.
void Plane16(uint8_t* dst, ptrdiff_t stride) {
    const uint8_t* top = dst - stride;
    const auto left = [&](int y) { return int(dst[y * stride - 1]); };  // y = -1: the corner
    int h = top[8] - top[6], v = left(8) - left(6);
    for (int k = 2; k <= 8; ++k) {
        h += k * (top[7 + k] - top[7 - k]);
        v += k * (left(7 + k) - left(7 - k));
    }
    h = (h + (h >> 2)) >> 4;
    v = (v + (v >> 2)) >> 4;
    int a = 16 * (left(15) + top[15] + 1) - 7 * (v + h);
    for (int y = 0; y < 16; ++y, a += v)
        for (int x = 0; x < 16; ++x) {
            const int p = (a + x * h) >> 5;
            dst[y * stride + x] = uint8_t(p < 0 ? 0 : p > 255 ? 255 : p);
        }
}

}  // namespace

void PredictBlock(IntraMode mode, bool up, bool left, bool chroma, int size, uint8_t* dst, ptrdiff_t stride) {
    if (!up && !left) {
        Fill(dst, stride, size, 128);
        return;
    }
    if (chroma && mode == IntraMode::Plane) mode = IntraMode::Dc;
    if (!up && (mode == IntraMode::Vertical || mode == IntraMode::Plane)) mode = IntraMode::Horizontal;
    if (!left && (mode == IntraMode::Horizontal || mode == IntraMode::Plane)) mode = IntraMode::Vertical;
    switch (mode) {
        case IntraMode::Plane:
            Plane16(dst, stride);
            return;
        case IntraMode::Dc:
            Fill(dst, stride, size, DcValue(up, left, size, dst, stride));
            return;
        case IntraMode::Vertical:
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) dst[y * stride + x] = dst[x - stride];
            return;
        case IntraMode::Horizontal:
            for (int y = 0; y < size; ++y)
                for (int x = 0; x < size; ++x) dst[y * stride + x] = dst[y * stride - 1];
            return;
    }
}

}  // namespace rvenc


namespace rvenc {
namespace {

struct Choice {
    IntraMode mode;
    int cost;
};

Choice Best(const Plane& source, const Plane& recon, int x0, int y0, bool up, bool left) {
    Choice best{IntraMode::Dc, -1};
    for (IntraMode mode : {IntraMode::Dc, IntraMode::Vertical, IntraMode::Horizontal, IntraMode::Plane}) {
        if ((mode == IntraMode::Vertical && !up) || (mode == IntraMode::Horizontal && !left)) continue;
        if (mode == IntraMode::Plane && !(up && left)) continue;
        uint8_t pred[17 * 17];
        // The neighbours copied beside a scratch block, so the prediction runs as in place.
        for (int i = 0; i < 17; ++i) {
            pred[i] = recon.At(x0 - 1 + i, y0 - 1)[0];
            pred[i * 17] = recon.At(x0 - 1, y0 - 1 + i)[0];
        }
        PredictBlock(mode, up, left, false, 16, pred + 18, 17);
        int cost = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                const int d = source.At(x0 + x, y0 + y)[0] - pred[18 + y * 17 + x];
                cost += d < 0 ? -d : d;
            }
        if (best.cost < 0 || cost < best.cost) best = {mode, cost};
    }
    return best;
}

}  // namespace

IntraMode ChooseIntraMode(const Plane& source, const Plane& recon, int x0, int y0, bool up, bool left) {
    return Best(source, recon, x0, y0, up, left).mode;
}

int IntraCost(const Plane& source, const Plane& recon, int x0, int y0, bool up, bool left) {
    return Best(source, recon, x0, y0, up, left).cost;
}

}  // namespace rvenc
