// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rvenc/transform.h"

#include <cmath>

namespace rvenc {
namespace {

// Converts 4x4 blocks between pixels and coefficients and picks quantised levels. The encoding
// path runs Forward, then Quantise; the inverse functions rebuild pixels from dequantised values
// with integer arithmetic, while the forward side uses doubles. The luma DC pair adds a second
// transform over the DC values of 16 blocks, with its own scale.
constexpr int kBasis[4][4] = {{13, 13, 13, 13}, {17, 7, -7, -17}, {13, -13, -13, 13}, {7, -17, 17, -7}};
constexpr double kNorm = 676.0 * 676.0;  // each basis row has a squared length of 676
constexpr int kLargestLevel = 535;       // escape 2 + 22 + 511

inline uint8_t Clip(int v) { return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v); }

// temp[4 * i + m] = sum over k of basis[k][m] * block[k][i]
void RowPass(int temp[16], const int16_t* block) {
    // The result is transposed: row i of temp comes from column i of the block. The second passes
    // therefore step through temp by 4 and write their output row by row.
    for (int i = 0; i < 4; ++i) {
        const int z0 = 13 * (block[i + 4 * 0] + block[i + 4 * 2]);
        const int z1 = 13 * (block[i + 4 * 0] - block[i + 4 * 2]);
        const int z2 = 7 * block[i + 4 * 1] - 17 * block[i + 4 * 3];
        const int z3 = 17 * block[i + 4 * 1] + 7 * block[i + 4 * 3];
        temp[4 * i + 0] = z0 + z3;
        temp[4 * i + 1] = z1 + z2;
        temp[4 * i + 2] = z1 - z2;
        temp[4 * i + 3] = z0 - z3;
    }
}

// out = basis * in * basis^T
void Sandwich(const double in[16], double out[16]) {
    double mid[16];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += kBasis[r][k] * in[k * 4 + c];
            mid[r * 4 + c] = sum;
        }
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            double sum = 0;
            for (int k = 0; k < 4; ++k) sum += mid[r * 4 + k] * kBasis[c][k];
            out[r * 4 + c] = sum;
        }
}

}  // namespace

void InverseAdd(uint8_t* dst, ptrdiff_t stride, int16_t block[16]) {
    int temp[16];
    RowPass(temp, block);
    // The coefficients are already in temp, so the caller's block can be zeroed for its next use.
    for (int i = 0; i < 16; ++i) block[i] = 0;
    for (int i = 0; i < 4; ++i) {
        // The rounding term sits in z0 and z1 alone because each output uses exactly one of them,
        // so it is added once before the shift by 10.
        const int z0 = 13 * (temp[4 * 0 + i] + temp[4 * 2 + i]) + 0x200;
        const int z1 = 13 * (temp[4 * 0 + i] - temp[4 * 2 + i]) + 0x200;
        const int z2 = 7 * temp[4 * 1 + i] - 17 * temp[4 * 3 + i];
        const int z3 = 17 * temp[4 * 1 + i] + 7 * temp[4 * 3 + i];
        dst[0] = Clip(dst[0] + ((z0 + z3) >> 10));
        dst[1] = Clip(dst[1] + ((z1 + z2) >> 10));
        dst[2] = Clip(dst[2] + ((z1 - z2) >> 10));
        dst[3] = Clip(dst[3] + ((z0 - z3) >> 10));
        dst += stride;
    }
}

void InverseDcAdd(uint8_t* dst, ptrdiff_t stride, int dc) {
    // Gives what InverseAdd gives for a block with only a DC: 64 becomes (10816 + 512) >> 10 = 11
    // on each pixel.
    dc = (13 * 13 * dc + 0x200) >> 10;
    for (int i = 0; i < 4; ++i, dst += stride)
        for (int j = 0; j < 4; ++j) dst[j] = Clip(dst[j] + dc);
}

void InverseLumaDc(int16_t block[16]) {
    int temp[16];
    RowPass(temp, block);
    for (int i = 0; i < 4; ++i) {
        // The factors are 3 times 13, 7 and 17, and the shift by 11 has no rounding term, so
        // results round down.
        const int z0 = 39 * (temp[4 * 0 + i] + temp[4 * 2 + i]);
        const int z1 = 39 * (temp[4 * 0 + i] - temp[4 * 2 + i]);
        const int z2 = 21 * temp[4 * 1 + i] - 51 * temp[4 * 3 + i];
        const int z3 = 51 * temp[4 * 1 + i] + 21 * temp[4 * 3 + i];
        block[i * 4 + 0] = int16_t((z0 + z3) >> 11);
        block[i * 4 + 1] = int16_t((z1 + z2) >> 11);
        block[i * 4 + 2] = int16_t((z1 - z2) >> 11);
        block[i * 4 + 3] = int16_t((z0 - z3) >> 11);
    }
}

void InverseLumaDcOnly(int16_t block[16]) {
    // Matches InverseLumaDc only when the other 15 coefficients are zero: 64 gives 32448 >> 11 =
    // 15.
    const int16_t dc = int16_t((13 * 13 * 3 * block[0]) >> 11);
    for (int i = 0; i < 16; ++i) block[i] = dc;
}

void Forward(const int residual[16], double out[16]) {
    double in[16];
    for (int i = 0; i < 16; ++i) in[i] = residual[i];
    Sandwich(in, out);
    // Undoes the basis gain and the inverse's shift by 10. A flat residual of 11 gives a DC of
    // about 66.65, and 169 * 66.65 / 1024 is 11 again.
    for (int i = 0; i < 16; ++i) out[i] *= 1024.0 / kNorm;
}

void ForwardLumaDc(const double dc[16], double out[16]) {
    Sandwich(dc, out);
    for (int i = 0; i < 16; ++i) out[i] *= 2048.0 / (3.0 * kNorm);
}

int Quantise(double value, int step, double deadzone) {
    // Dequantise multiplies by step / 16, so this divides by it. With value 9 and step 40, scaled
    // is 3.6: deadzone 0 gives level 4, deadzone 0.25 gives 3. The step must be positive.
    const double scaled = std::fabs(value) * 16.0 / step;
    int level = int(scaled + 0.5 - deadzone);
    // Keeps the dequantised value within 16 bits; at step 1000 the limit is 524, below the
    // escape's 535.
    int largest = 32767 * 16 / step;
    if (largest > kLargestLevel) largest = kLargestLevel;
    if (level > largest) level = largest;
    if (level < 0) level = 0;
    return value < 0 ? -level : level;
}

}  // namespace rvenc
