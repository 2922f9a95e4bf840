// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rvenc/intra_mode_coder.h"

#include <vector>

#include "tools/rvenc/code_books.h"
#include "tools/rvenc/format_tables.h"

namespace rvenc {
namespace {

// Decides which 4x4 intra modes the stream can express in a given context, and writes the modes of
// a macroblock. CodableMode is meant to be asked block by block while modes are chosen, and
// WriteModes to run once the grid is full; the writers do not check again. Both walk the grid by
// the same rules, so a change to one side needs the same change on the other. The code books are
// built from the format tables on first use and then kept.
const CodeBook& AicTop() {
    static const CodeBook book = CodeBook::InListOrder(Tables().aicTop, kAicTopSymbols);
    return book;
}

const CodeBook& AicMode1(int index) {
    static const std::vector<CodeBook> books = [] {
        std::vector<CodeBook> b;
        for (int i = 0; i < kAicMode1Books; ++i) b.push_back(CodeBook::InListOrder(Tables().aicMode1[i], 9));
        return b;
    }();
    return books[size_t(index)];
}

const CodeBook& AicMode2(int pattern) {
    static const std::vector<CodeBook> books = [] {
        std::vector<CodeBook> b;
        const FormatTables& t = Tables();
        for (int i = 0; i < kAicPatterns; ++i)
            b.push_back(CodeBook::InListOrder(t.aicMode2Lengths[i], t.aicMode2Symbols[i], kAicMode2Symbols));
        return b;
    }();
    return books[size_t(pattern)];
}

// 4.0: the neighbour pattern (above right, above, left) that codes this block and the next as a
// pair, or -1.
int PairPattern(const ModeGrid& g, int row, int column) {
    // The grid has a border row and column, so at[row] is the row above the block. column may be
    // at most 2, since column + 2 must stay inside. Modes 2 above right, 1 above and 0 left give 2
    // + 16 = 18.
    const int a = g.at[row][column + 2], b = g.at[row][column + 1], c = g.at[row + 1][column];
    const int pattern = a + b * 16 + c * 256;
    const FormatTables& t = Tables();
    for (int k = 0; k < kAicPatterns; ++k)
        if (pattern == t.aicPatterns[k]) return k;
    return -1;
}

// 4.0 without a mode above or to the left: one bit chooses between DC and one other mode, or
// nothing is coded and the mode is DC.
int LoneAlternative(int above, int left) {
    // At least one neighbour is missing here. Without a left mode, an above mode that is missing,
    // 0 or 1 allows mode 1; without an above mode, a left mode of 0 or 2 allows mode 2.
    if (left == -1) return above < 2 ? 1 : -1;
    return left == 0 || left == 2 ? 2 : -1;
}

// How the decoder reads the block at `column` of `row` (0-3): as one of a pair, or alone.
bool InPairRv40(const ModeGrid& g, int row, int column) {
    // The row is replayed from its start because a pair uses up two blocks: if columns 0 and 1
    // form one, the next can begin no earlier than 2. Only modes to the left and above are read,
    // so this works while the row is being chosen.
    for (int j = 0; j < 4; ++j) {
        const bool pair = j < 3 && PairPattern(g, row, j) >= 0;
        if (j == column || (pair && j + 1 == column)) return pair;
        if (pair) ++j;
    }
    return false;
}

bool CodableRv40(const ModeGrid& g, int block, int mode) {
    const int row = block / 4, column = block % 4;
    // The top row of a slice goes out as one yes or no per block, which leaves room for two modes.
    if (row == 0 && g.firstSliceRow) return mode == 0 || mode == 2;
    if (InPairRv40(g, row, column)) return true;
    const int above = g.at[row][column + 1], left = g.at[row + 1][column];
    if (above != -1 && left != -1) return true;
    return mode == 0 || mode == LoneAlternative(above, left);
}

void WriteRowRv40(const ModeGrid& g, int row, BitWriter& out) {
    const auto mode = [&](int column) { return g.at[row + 1][column + 1]; };
    for (int j = 0; j < 4; ++j) {
        const int k = j < 3 ? PairPattern(g, row, j) : -1;
        if (k >= 0) {
            // The symbol packs both modes: 2 followed by 8 is 40.
            AicMode2(k).Write(out, size_t(mode(j) << 4 | mode(j + 1)));
            ++j;
            continue;
        }
        const int above = g.at[row][j + 1], left = g.at[row + 1][j];
        if (above != -1 && left != -1) {
            // The neighbours select the book: above 3 and left 2 give number 23.
            AicMode1(above + left * 10).Write(out, size_t(mode(j)));
        } else if (LoneAlternative(above, left) >= 0) {
            // A set bit means DC. If there is no alternative, no bit is written and the mode has
            // to be DC.
            out.PutBit(mode(j) == 0);
        }
    }
}

void WriteRv40(const ModeGrid& g, BitWriter& out) {
    for (int row = 0; row < 4; ++row) {
        if (row == 0 && g.firstSliceRow) {
            int pattern = 0;
            // The leftmost block ends in the highest bit: modes 2, 0, 0, 2 give 9.
            for (int j = 0; j < 4; ++j) pattern = pattern << 1 | (g.at[1][j + 1] == 2 ? 1 : 0);
            AicTop().Write(out, size_t(pattern));
            continue;
        }
        WriteRowRv40(g, row, out);
    }
}

// 3.0: the rank of `mode` among the modes the neighbours allow, or -1.
int Rank(const ModeGrid& g, int row, int column, int mode) {
    // Adding 1 moves a missing mode from -1 to 0, so each neighbour has ten cases and a step of a
    // covers 10 * 9 = 90 entries.
    const int a = g.at[row][column + 1] + 1, b = g.at[row + 1][column] + 1;
    const uint8_t* ranks = Tables().rv30ModeFromContext + a * 90 + b * 9;
    for (int r = 0; r < 9; ++r)
        if (ranks[r] == mode) return r;
    return -1;
}

// The code of each pair of ranks.
int PairCode(int first, int second) {
    static const std::vector<int> codes = [] {
        // The table lists the pair of ranks for each code; this inverts it, leaving -1 for a pair
        // without a code.
        std::vector<int> c(81, -1);
        for (int i = 0; i < 81; ++i) c[size_t(Tables().rv30ModeRanks[2 * i] * 9 + Tables().rv30ModeRanks[2 * i + 1])] = i;
        return c;
    }();
    return codes[size_t(first * 9 + second)];
}

bool CodableRv30(const ModeGrid& g, int block, int mode) {
    const int row = block / 4, column = block % 4;
    const int rank = Rank(g, row, column, mode);
    if (rank < 0) return false;
    // The first of two blocks is judged by its own rank, as its partner is not chosen yet. The
    // second must complete a pair that has a code.
    return column % 2 == 0 || PairCode(Rank(g, row, column - 1, g.at[row + 1][column]), rank) >= 0;
}

void WriteRv30(const ModeGrid& g, BitWriter& out) {
    for (int row = 0; row < 4; ++row)
        for (int j = 0; j < 4; j += 2) {
            // Both ranks and their code must be 0 or more, the condition CodableRv30 tests; a -1
            // would turn into a huge unsigned value.
            const int first = Rank(g, row, j, g.at[row + 1][j + 1]), second = Rank(g, row, j + 1, g.at[row + 1][j + 2]);
            out.PutUnsignedGolomb(uint32_t(PairCode(first, second)));
        }
}

}  // namespace

bool CodableMode(bool rv40, const ModeGrid& grid, int block, int mode) {
    return rv40 ? CodableRv40(grid, block, mode) : CodableRv30(grid, block, mode);
}

void WriteModes(bool rv40, const ModeGrid& grid, BitWriter& out) {
    if (rv40)
        WriteRv40(grid, out);
    else
        WriteRv30(grid, out);
}

}  // namespace rvenc
