// SPDX-License-Identifier: LGPL-2.1-or-later
// The formats' own tables (code lengths, quantiser steps, standard sizes, loop filter
// strengths), as the decoders hold them; format_tables.cpp takes them from the decoder source
// at build time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace rvenc {

inline constexpr int kIntraCodeSets = 5, kInterCodeSets = 7;
inline constexpr size_t kCbpPatternSymbols = 1296, kCbpSymbols = 16, kFirstPatternSymbols = 864,
                        kOtherPatternSymbols = 108, kCoefficientSymbols = 32;

struct FormatTables {
    // Code lengths, per symbol (0: the symbol has no code).
    const uint8_t* (*intraCbpPattern)(int set, int table);
    const uint8_t* (*intraCbp)(int set, int table, int ones);
    const uint8_t* (*intraFirstPattern)(int set, int table);
    const uint8_t* (*intraSecondPattern)(int set, int table);
    const uint8_t* (*intraThirdPattern)(int set, int table);
    const uint8_t* (*intraCoefficient)(int set);
    const uint8_t* (*interCbpPattern)(int set);
    const uint8_t* (*interCbp)(int set, int ones);
    const uint8_t* (*interFirstPattern)(int set, int table);
    const uint8_t* (*interSecondPattern)(int set, int table);
    const uint8_t* (*interThirdPattern)(int set, int table);
    const uint8_t* (*interCoefficient)(int set);
    const uint8_t* cbpCodeValues;  // the coded-block-pattern symbols' values, 16 of them
    // {symbol, length} pairs whose codes follow in list order (4.0 macroblock types).
    const uint8_t (*pTypes)[8][2];
    const uint8_t (*bTypes)[7][2];
    const uint8_t* typeToPContext;  // 12 macroblock types
    const uint8_t* typeToBContext;
    const uint8_t (*quantToCodeSet)[32];  // [0] intra, [1] inter
    const uint16_t* quantStep;            // 32 steps
    const uint8_t (*chromaQuant)[32];     // [0] ac, [1] dc
    const uint8_t (*rv40LumaDcQuant)[32]; // [0] intra, [1] inter
    const uint8_t* rv30LumaDcQuant;
    const int* rv40Widths;   // 8 entries, 0 = escape
    const int* rv40Heights;  // 12 entries, negative = one more bit chooses
    const uint16_t* startMaxSizes;  // macroblock counts per start-field width
    const uint8_t* startBits;
    // 4x4 intra modes. 4.0: {symbol, length} pairs of the top row on a slice's first row, of one
    // mode by the modes above and left, the neighbour patterns that code two modes at once and
    // their codes (lengths and symbols, first mode in the high nibble).
    const uint8_t (*aicTop)[2];
    const uint8_t (*aicMode1)[9][2];
    const uint16_t* aicPatterns;
    const uint8_t (*aicMode2Lengths)[81];
    const uint8_t (*aicMode2Symbols)[81];
    // 3.0: a code's pair of ranks, and the mode of each rank by the modes above and left.
    const uint8_t* rv30ModeRanks;
    const uint8_t* rv30ModeFromContext;
    // The loop filters' strengths, per quantiser (32 entries each).
    const uint8_t* rv40Alpha;
    const uint8_t* rv40Beta;
    const uint8_t (*rv40Clip)[32];  // [0] none, [1] ordinary, [2] intra or separate DC
    const uint8_t* rv40DitherLeft;   // rounding offsets of the strong filter, 16 each
    const uint8_t* rv40DitherRight;
    const uint8_t* rv30Limit;
};
inline constexpr int kAicTopSymbols = 16, kAicMode1Books = 90, kAicPatterns = 20, kAicMode2Symbols = 81;

const FormatTables& Tables();

// Bits of the first-macroblock field for a picture of `macroblocks` macroblocks.
int StartFieldBits(int macroblocks);

}  // namespace rvenc
