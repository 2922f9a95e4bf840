// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rvenc/block_coder.h"

#include <cstdlib>

namespace rvenc {
namespace {

// The four coefficients of each 2x2 sub-block in coding order; in the bottom-left one the
// second and third are swapped.
constexpr int kSubBlocks[4][4] = {{0, 1, 4, 5}, {2, 3, 6, 7}, {8, 12, 9, 13}, {10, 11, 14, 15}};

// The symbol value of one coefficient: the first of a sub-block escapes at 3, the others at 2.
int Digit(int level, int escape) {
    const int magnitude = std::abs(level);
    return magnitude >= escape ? escape : magnitude;
}

// Packs four digits into one number from 0 to 107: the first has four values, the others three
// each. Levels 5, 0, -1, 2 give 3 * 27 + 0 + 3 + 2 = 86. Signs and the excess over the escape
// follow separately in WriteCoefficient.
int SubBlockCode(const int levels[16], const int positions[4]) {
    return Digit(levels[positions[0]], 3) * 27 + Digit(levels[positions[1]], 2) * 9 +
           Digit(levels[positions[2]], 2) * 3 + Digit(levels[positions[3]], 2);
}

bool WriteCoefficient(BitWriter& out, const CodeBook& book, int level, int escape) {
    if (!level) return true;
    const int magnitude = std::abs(level);
    // Smaller magnitudes are already exact in the sub-block code, so only their sign is written.
    if (magnitude >= escape) {
        const int v = magnitude - escape;
        if (v <= 23) {
            if (!book.Has(size_t(v))) return false;
            book.Write(out, size_t(v));
        } else {
            // From 24 up, the symbol gives the bit length n and n raw bits give the rest. A first
            // coefficient of 40 has v = 37, so v - 22 = 15, n = 3, symbol 26 and raw bits 111.
            int n = 1;
            while ((v - 22) >> (n + 1)) ++n;
            const size_t symbol = size_t(23 + n);
            if (!book.Has(symbol)) return false;
            book.Write(out, symbol);
            out.Put(uint32_t(v - 22 - (1 << n)), n);
        }
    }
    out.PutBit(level < 0);
    return true;
}

bool WriteSubBlock(BitWriter& out, const CodeBook& book, const int levels[16], const int positions[4], int count) {
    for (int i = 0; i < count; ++i)
        if (!WriteCoefficient(out, book, levels[positions[i]], i ? 2 : 3)) return false;
    return true;
}

bool AnyIn(const int levels[16], const int positions[4]) {
    for (int i = 0; i < 4; ++i)
        if (levels[positions[i]]) return true;
    return false;
}

}  // namespace

// A false return can leave part of the block in the output, so the caller must be ready to discard
// it. An all-zero block is valid and takes just symbol 0.
bool WriteBlock(BitWriter& out, const CoefficientCodes& codes, int first, int other, const int levels[16]) {
    const int top = SubBlockCode(levels, kSubBlocks[0]);
    const int pattern = (AnyIn(levels, kSubBlocks[1]) ? 4 : 0) | (AnyIn(levels, kSubBlocks[2]) ? 2 : 0) |
                        (AnyIn(levels, kSubBlocks[3]) ? 1 : 0);
    // The low three bits say which of the other sub-blocks follow; the rest is the first
    // sub-block's own code.
    const size_t symbol = size_t(top * 8 + pattern);
    if (!codes.firstPattern[first].Has(symbol)) return false;
    codes.firstPattern[first].Write(out, symbol);
    // Only the first coefficient is read when the other three are zero.
    if (!WriteSubBlock(out, codes.coefficient, levels, kSubBlocks[0], top % 27 ? 4 : 1)) return false;
    for (int s = 1; s < 4; ++s) {
        // Sub-blocks 1, 2 and 3 test bits 4, 2 and 1. An empty one gets no code, as the pattern
        // already says so.
        if (!(pattern & (4 >> (s - 1)))) continue;
        const CodeBook& book = s == 3 ? codes.thirdPattern[other] : codes.secondPattern[other];
        const size_t code = size_t(SubBlockCode(levels, kSubBlocks[s]));
        if (!book.Has(code)) return false;
        book.Write(out, code);
        if (!WriteSubBlock(out, codes.coefficient, levels, kSubBlocks[s], 4)) return false;
    }
    return true;
}

namespace {

constexpr int kLumaShifts[4] = {0, 2, 8, 10};  // the 8x8 quarters, pattern bits 8, 4, 2, 1

struct PatternParts {
    int luma = 0;        // 4 bits
    int chroma = 0;      // 0..80: per chroma position none (0), one of U/V (1), both (2)
    // Non-empty luma quarters less one, but not below 0; it picks the table for the quarter codes.
    int ones = 0;
};

PatternParts Parts(uint32_t cbp) {
    PatternParts p;
    // The mask 0x33 covers bits 0, 1, 4 and 5, a 2x2 group in a grid four blocks wide.
    for (int q = 0; q < 4; ++q)
        if ((cbp >> kLumaShifts[q]) & 0x33) p.luma |= 8 >> q;
    // U is in bits 16 to 19 and V in 20 to 23, and position 0 becomes the highest base-3 digit.
    // With only bits 16 and 20 set the result is 2 * 27 = 54.
    for (int i = 0; i < 4; ++i) {
        const int t = int((cbp >> (16 + i)) & 1) + int((cbp >> (20 + i)) & 1);
        p.chroma = p.chroma * 3 + t;
    }
    for (int q = 0; q < 4; ++q) p.ones += (p.luma >> q) & 1;
    p.ones = p.ones ? p.ones - 1 : 0;
    return p;
}

// Checks the same symbols that WritePattern emits, so the two must change together.
bool Codable(const CoefficientCodes& codes, int table, uint32_t cbp) {
    const PatternParts p = Parts(cbp);
    if (!codes.cbpPattern[table].Has(size_t(p.chroma * 16 + p.luma))) return false;
    for (int q = 0; q < 4; ++q)
        if ((p.luma & (8 >> q)) && !codes.cbp[table][p.ones].Has((cbp >> kLumaShifts[q]) & 0x33)) return false;
    return true;
}

}  // namespace

// Blocks are only ever added to the pattern, so the caller must code every block in the result,
// including ones whose levels are all zero.
uint32_t CodablePattern(const CoefficientCodes& codes, int table, uint32_t cbp) {
    if (Codable(codes, table, cbp)) return cbp;
    // Whole 8x8 quarters first, then every chroma block too.
    uint32_t wider = cbp;
    // A single block in a quarter sets all four: 0x1 becomes 0x33.
    for (int q = 0; q < 4; ++q)
        if ((cbp >> kLumaShifts[q]) & 0x33) wider |= 0x33u << kLumaShifts[q];
    if (Codable(codes, table, wider)) return wider;
    wider |= 0xFF0000;
    if (Codable(codes, table, wider)) return wider;
    // Returned without a check, so the books are relied on to have codes for the full pattern.
    return 0xFFFFFF;
}

// Does not test for missing codes; pass a pattern that came from CodablePattern.
void WritePattern(BitWriter& out, const CoefficientCodes& codes, int table, uint32_t cbp) {
    const PatternParts p = Parts(cbp);
    codes.cbpPattern[table].Write(out, size_t(p.chroma * 16 + p.luma));
    for (int q = 0; q < 4; ++q)
        if (p.luma & (8 >> q)) codes.cbp[table][p.ones].Write(out, (cbp >> kLumaShifts[q]) & 0x33);
    for (int i = 0; i < 4; ++i) {
        // The chroma digit only counts blocks, so a count of one needs a bit to tell U from V,
        // while none or both is already clear.
        const bool u = (cbp >> (16 + i)) & 1, v = (cbp >> (20 + i)) & 1;
        if (u != v) out.PutBit(u);  // 1: U alone, 0: V alone
    }
}

}  // namespace rvenc
