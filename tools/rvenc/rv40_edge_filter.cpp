// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rvenc/rv40_edge_filter.h"

#include <algorithm>
#include <cstdlib>

#include "tools/rvenc/format_tables.h"

namespace rvenc {
namespace {

// Smooths one edge of four lines in place, in two stages. FilterEdge has Strength sum the
// differences over the four lines and picks one filter for the whole edge; that filter then looks
// at each line's own step and skips lines where it is zero or too large. Samples are reached as
// multiples of the step from the first one after the edge, so the same code serves both
// directions. The strong filter reads four samples on each side, which must exist.
uint8_t Clip255(int v) { return uint8_t(std::clamp(v, 0, 255)); }
int ClipSymmetric(int v, int limit) { return std::clamp(v, -limit, limit); }

void WeakFilter(uint8_t* src, ptrdiff_t step, ptrdiff_t along, bool filterBefore, bool filterAfter, int alpha, int beta,
                int limEdge, int limAfter, int limBefore) {
    const bool both = filterBefore && filterAfter;
    for (int i = 0; i < 4; ++i, src += along) {
        // These differences are taken before anything is written, because the outer samples are
        // corrected below from the old values.
        const int diffP1P0 = src[-2 * step] - src[-1 * step], diffQ1Q0 = src[step] - src[0];
        const int diffP1P2 = src[-2 * step] - src[-3 * step], diffQ1Q2 = src[step] - src[2 * step];
        int t = src[0] - src[-1 * step];
        if (!t) continue;
        // The bool counts as 1, so the bar is 2 with both sides smooth and 3 with one. With alpha
        // 128 that passes steps up to 2 or 3.
        if (((alpha * std::abs(t)) >> 7) > 3 - both) continue;
        t *= 4;
        if (both) t += src[-2 * step] - src[step];
        // For 100, 100 | 108, 108 with both sides on, t is 32 - 8 = 24 and diff is 3, giving 103
        // and 105. With one side on, t stays 32 and diff is 4. limEdge caps either.
        const int diff = ClipSymmetric((t + 4) >> 3, limEdge);
        src[-1 * step] = Clip255(src[-1 * step] + diff);
        src[0] = Clip255(src[0] - diff);
        if (filterBefore && std::abs(diffP1P2) <= beta) {
            // This moves the second sample towards the mean of the third and the already corrected
            // first one, which is why diff enters. A limit of 0 leaves it where it was.
            t = (diffP1P0 + diffP1P2 - diff) >> 1;
            src[-2 * step] = Clip255(src[-2 * step] - ClipSymmetric(t, limBefore));
        }
        if (filterAfter && std::abs(diffQ1Q2) <= beta) {
            t = (diffQ1Q0 + diffQ1Q2 + diff) >> 1;
            src[step] = Clip255(src[step] - ClipSymmetric(t, limAfter));
        }
    }
}

void StrongFilter(uint8_t* src, ptrdiff_t step, ptrdiff_t along, int alpha, int lims, int dither, bool chroma) {
    // Four successive table entries, one per line, stand in for a fixed rounding term.
    const uint8_t* left = Tables().rv40DitherLeft + dither;
    const uint8_t* right = Tables().rv40DitherRight + dither;
    for (int i = 0; i < 4; ++i, src += along) {
        uint8_t* s = src;
        const auto at = [s, step](int k) -> int { return s[k * step]; };
        const int t = at(0) - at(-1);
        if (!t) continue;
        // With alpha 64 a step of 1 gives flag 0 and is filtered freely, 2 or 3 give flag 1 and
        // are held within lims, and 4 or more is left alone.
        const int flag = (alpha * std::abs(t)) >> 7;
        if (flag > 1) continue;
        // The weights add up to 128, matching the shift by 7, so flat areas keep their level.
        // Results wait in locals until all four are known, so at() still reads old samples here.
        int p0 = (25 * at(-3) + 26 * at(-2) + 26 * at(-1) + 26 * at(0) + 25 * at(1) + left[i]) >> 7;
        int q0 = (25 * at(-2) + 26 * at(-1) + 26 * at(0) + 26 * at(1) + 25 * at(2) + right[i]) >> 7;
        if (flag) {
            p0 = std::clamp(p0, at(-1) - lims, at(-1) + lims);
            q0 = std::clamp(q0, at(0) - lims, at(0) + lims);
        }
        int p1 = (25 * at(-4) + 26 * at(-3) + 26 * at(-2) + 26 * p0 + 25 * at(0) + left[i]) >> 7;
        int q1 = (25 * at(-1) + 26 * q0 + 26 * at(1) + 26 * at(2) + 25 * at(3) + right[i]) >> 7;
        if (flag) {
            p1 = std::clamp(p1, at(-2) - lims, at(-2) + lims);
            q1 = std::clamp(q1, at(1) - lims, at(1) + lims);
        }
        s[-2 * step] = uint8_t(p1);
        s[-1 * step] = uint8_t(p0);
        s[0] = uint8_t(q0);
        s[step] = uint8_t(q1);
        if (chroma) continue;
        // The samples nearer the edge have been written by now, so at(-1) and at(-2) read the
        // filtered values, while at(-3) and at(-4) are still the old ones. Moving this above the
        // writes would change the result.
        s[-3 * step] = uint8_t((25 * at(-1) + 26 * at(-2) + 51 * at(-3) + 26 * at(-4) + 64) >> 7);
        s[2 * step] = uint8_t((25 * at(0) + 26 * at(1) + 51 * at(2) + 26 * at(3) + 64) >> 7);
    }
}

// Whether each side is smooth enough to filter its second sample, and whether both are smooth
// enough for the strong filter (only asked at macroblock edges).
bool Strength(const uint8_t* src, ptrdiff_t step, ptrdiff_t along, int beta, int betaSmooth, bool macroblockEdge,
              bool& before, bool& after) {
    // The sums are signed, so opposite differences cancel: 4, -4, 4, -4 counts as smooth, while
    // four times 3 fails a beta of 3, 12 not being below 12.
    int sumP1P0 = 0, sumQ1Q0 = 0, sumP1P2 = 0, sumQ1Q2 = 0;
    for (const uint8_t* p = src; p != src + 4 * along; p += along) {
        sumP1P0 += p[-2 * step] - p[-1 * step];
        sumQ1Q0 += p[step] - p[0];
    }
    before = std::abs(sumP1P0) < beta * 4;
    after = std::abs(sumQ1Q0) < beta * 4;
    // Both flags are set before this return, since FilterEdge still needs them to choose the weak
    // filter.
    if ((!before && !after) || !macroblockEdge) return false;
    for (const uint8_t* p = src; p != src + 4 * along; p += along) {
        sumP1P2 += p[-2 * step] - p[-3 * step];
        sumQ1Q2 += p[step] - p[2 * step];
    }
    // Unlike beta, betaSmooth is compared with the four-line sum as it stands, so it must already
    // be scaled for four lines.
    return before && after && std::abs(sumP1P2) < betaSmooth && std::abs(sumQ1Q2) < betaSmooth;
}

}  // namespace

void FilterEdge(uint8_t* src, ptrdiff_t across, ptrdiff_t along, const EdgeStrength& s, int clipAfter, int clipBefore,
                int dither, bool chroma, bool macroblockEdge) {
    bool before = false, after = false;
    const bool strong = Strength(src, across, along, s.beta, s.betaSmooth, macroblockEdge, before, after);
    // The flags count as 0 or 1. Clips of 2 and 3 give 1 + 1 + 2 + 1 = 5 with both sides smooth;
    // with one side they give 4, which the one-sided call halves to 2 along with the clips.
    const int lims = before + after + ((clipAfter + clipBefore) >> 1) + 1;
    if (strong)
        StrongFilter(src, across, along, s.alpha, lims, dither, chroma);
    else if (before && after)
        WeakFilter(src, across, along, true, true, s.alpha, s.beta, lims, clipAfter, clipBefore);
    else if (before || after)
        WeakFilter(src, across, along, before, after, s.alpha, s.beta, lims >> 1, clipAfter >> 1, clipBefore >> 1);
}

}  // namespace rvenc
