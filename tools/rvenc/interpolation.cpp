// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rvenc/interpolation.h"

namespace rvenc {
namespace {

// Builds the prediction of a block from a reference plane displaced by a motion vector.
// PredictLuma and PredictChroma split the vector into a whole-sample offset, which moves the
// source pointer, and a fraction, which picks the filter weights for the format in use. The
// filters read past the block's own area, up to 2 samples before and 3 after for the 6-tap one, so
// the plane must be readable there.
inline uint8_t Clip(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// Floor division and its remainder, as the decoders split third-pixel vectors.
inline int FloorDiv3(int v) { return (v + (3 << 24)) / 3 - (1 << 24); }
// The added multiple of 3 keeps the dividend positive, where C++ division rounds down. For v = -1
// FloorDiv3 gives -1 and this gives 2, and 3 * -1 + 2 is -1 again.
inline int Mod3(int v) { return (v + (3 << 24)) % 3; }

// 4.0: the 6-tap filter of a quarter position (1: 52/20, 2: 20/20, 3: 20/52) along `step`.
int Tap6(const uint8_t* s, ptrdiff_t step, int frac) {
    // frac must be 1 to 3, as the shift of 0 in the first entry would make the rounding term shift
    // by -1. The taps add up to 1 << kShift, for instance 1 - 5 + 52 + 20 - 5 + 1 = 64, so flat
    // areas keep their value.
    static const int kC1[4] = {0, 52, 20, 20}, kC2[4] = {0, 20, 20, 52}, kShift[4] = {0, 6, 5, 6};
    const int sum = s[-2 * step] + s[3 * step] - 5 * (s[-step] + s[2 * step]) + s[0] * kC1[frac] + s[step] * kC2[frac];
    return Clip((sum + (1 << (kShift[frac] - 1))) >> kShift[frac]);
}

void Rv40Luma(const uint8_t* src, ptrdiff_t ss, int lx, int ly, uint8_t* dst, ptrdiff_t ds, int width, int height) {
    // Tested before the general path, which would otherwise run both 6-tap passes for this
    // position.
    if (lx == 3 && ly == 3) {
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i)
                dst[j * ds + i] = uint8_t((src[j * ss + i] + src[j * ss + i + 1] + src[(j + 1) * ss + i] + src[(j + 1) * ss + i + 1] + 2) >> 2);
        return;
    }
    if (!ly) {
        for (int j = 0; j < height; ++j)
            for (int i = 0; i < width; ++i) dst[j * ds + i] = lx ? Tap6(src + j * ss + i, 1, lx) : src[j * ss + i];
        return;
    }
    // Rows -2 .. height + 2 filtered across first (clipped), then down.
    uint8_t mid[21 * 16];
    // mid has room for 21 rows of 16, which limits blocks to 16x16. Its row 0 is source row -2,
    // hence the j + 2 below. Without a horizontal fraction the vertical filter reads the source
    // directly.
    const int rows = lx ? height + 5 : 0;
    for (int j = 0; j < rows; ++j)
        for (int i = 0; i < width; ++i) mid[j * width + i] = Tap6(src + (j - 2) * ss + i, 1, lx);
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i)
            dst[j * ds + i] = lx ? Tap6(mid + (j + 2) * width + i, width, ly) : Tap6(src + j * ss + i, ss, ly);
}

// 3.0: taps over samples -1 .. 2 for a third position (1: -1 12 6 -1, 2: -1 6 12 -1).
const int kThirdTaps[3][4] = {{0, 16, 0, 0}, {-1, 12, 6, -1}, {-1, 6, 12, -1}};

void Rv30Luma(const uint8_t* src, ptrdiff_t ss, int lx, int ly, uint8_t* dst, ptrdiff_t ds, int width, int height) {
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            const uint8_t* s = src + j * ss + i;
            int sum = 0;
            // The weights 6, 9 and 1 add up to 16, so their products add up to 256 and the shift
            // is 8.
            if (lx == 2 && ly == 2) {
                static const int k[3] = {6, 9, 1};  // the (2, 2) position has a 3x3 kernel of its own
                for (int b = 0; b < 3; ++b)
                    for (int a = 0; a < 3; ++a) sum += k[b] * k[a] * s[b * ss + a];
                dst[j * ds + i] = Clip((sum + 128) >> 8);
            } else if (lx && ly) {
                // Both directions are summed at full precision and rounded once, unlike the 4.0
                // path, which rounds and clips between its passes.
                for (int b = 0; b < 4; ++b)
                    for (int a = 0; a < 4; ++a) sum += kThirdTaps[ly][b] * kThirdTaps[lx][a] * s[(b - 1) * ss + a - 1];
                dst[j * ds + i] = Clip((sum + 128) >> 8);
            } else if (lx || ly) {
                // One filter serves both directions: only the distance between taps changes.
                const ptrdiff_t step = lx ? 1 : ss;
                const int* t = kThirdTaps[lx ? lx : ly];
                for (int a = 0; a < 4; ++a) sum += t[a] * s[(a - 1) * step];
                dst[j * ds + i] = Clip((sum + 8) >> 4);
            } else {
                dst[j * ds + i] = s[0];
            }
        }
}

void Bilinear(const uint8_t* src, ptrdiff_t ss, int x8, int y8, int bias, uint8_t* dst, ptrdiff_t ds, int width,
              int height) {
    // The four weights add up to 64. With x8 = 2 and y8 = 4 they are 24, 8, 24 and 8. A bias below
    // 64 therefore cannot push the result past 255, and no clipping is needed.
    const int a = (8 - x8) * (8 - y8), b = x8 * (8 - y8), c = (8 - x8) * y8, d = x8 * y8;
    for (int j = 0; j < height; ++j)
        for (int i = 0; i < width; ++i) {
            const uint8_t* s = src + j * ss + i;
            dst[j * ds + i] = uint8_t((a * s[0] + b * s[1] + c * s[ss] + d * s[ss + 1] + bias) >> 6);
        }
}

}  // namespace

void PredictLuma(bool rv40, const Plane& ref, int x, int y, MotionVector v, uint8_t* dst, ptrdiff_t stride, int width,
                 int height) {
    if (rv40) {
        // Shift and mask agree for negative vectors too: -3 gives whole offset -1 and fraction 1,
        // and -4 + 1 is -3.
        Rv40Luma(ref.At(x + (v.x >> 2), y + (v.y >> 2)), ref.Stride(), v.x & 3, v.y & 3, dst, stride, width, height);
    } else {
        Rv30Luma(ref.At(x + FloorDiv3(v.x), y + FloorDiv3(v.y)), ref.Stride(), Mod3(v.x), Mod3(v.y), dst, stride, width,
                 height);
    }
}

void PredictChroma(bool rv40, const Plane& ref, int x, int y, MotionVector v, uint8_t* dst, ptrdiff_t stride, int width,
                   int height) {
    // Half the luma vector, rounded toward zero, then split as each decoder splits it.
    const int cx = v.x / 2, cy = v.y / 2;
    if (rv40) {
        // Quarter positions are doubled into eighths for Bilinear: a luma vector of -5 gives cx =
        // -2, whole offset -1 and fx = 4, half a sample.
        int fx = (cx & 3) << 1, fy = (cy & 3) << 1;
        if (fx == 6 && fy == 6) fx = fy = 4;  // the decoder takes the (3, 3) eighth position as (2, 2)
        // Indexed by vertical, then horizontal quarter. The last entry is not reached, because (6,
        // 6) has just become (4, 4).
        static const int kBias[4][4] = {{0, 16, 32, 16}, {32, 28, 32, 28}, {0, 32, 16, 32}, {32, 28, 32, 28}};
        Bilinear(ref.At(x + (cx >> 2), y + (cy >> 2)), ref.Stride(), fx, fy, kBias[fy >> 1][fx >> 1], dst, stride, width,
                 height);
    } else {
        // Thirds become the nearest eighths, 3/8 and 5/8, and the bias of 32 rounds to nearest.
        static const int kEighths[3] = {0, 3, 5};
        Bilinear(ref.At(x + FloorDiv3(cx), y + FloorDiv3(cy)), ref.Stride(), kEighths[Mod3(cx)], kEighths[Mod3(cy)], 32,
                 dst, stride, width, height);
    }
}

}  // namespace rvenc
