// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rvenc/code_books.h"

#include "tools/rvenc/format_tables.h"

namespace rvenc {

// Works in two passes: count the codes of each length, then hand them out in table order. Lengths
// {2, 1, 3, 3} give next[1] = 0, next[2] = 2 and next[3] = 6, so the symbols get 10, 0, 110 and
// 111. Lengths must not exceed 16, the last index of both arrays.
CodeBook CodeBook::Canonical(const uint8_t* lengths, size_t count, const uint8_t* values) {
    int counts[17] = {0}, next[17] = {0};
    for (size_t i = 0; i < count; ++i) counts[lengths[i]]++;
    // Symbols without a code must not take up code space, or every longer code would shift.
    counts[0] = 0;
    for (int i = 0; i < 16; ++i) next[i + 1] = (next[i] + counts[i]) << 1;
    CodeBook book;
    size_t size = count;
    // Values may be sparse, so the book grows to the largest one plus one: 16 symbols with a
    // largest value of 40 need 41 entries. The gaps keep length 0 and Has() reports them as
    // missing.
    if (values)
        for (size_t i = 0; i < count; ++i) size = values[i] + 1u > size ? values[i] + 1u : size;
    book.codes_.resize(size);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t length = lengths[i];
        if (!length) continue;
        Code& code = book.codes_[values ? values[i] : i];
        code.bits = uint32_t(next[length]++);
        code.length = length;
    }
    return book;
}

CodeBook CodeBook::InListOrder(const uint8_t (*pairs)[2], size_t count) {
    std::vector<uint8_t> lengths(count), symbols(count);
    for (size_t i = 0; i < count; ++i) {
        symbols[i] = pairs[i][0];
        lengths[i] = pairs[i][1];
    }
    return InListOrder(lengths.data(), symbols.data(), count);
}

// Unlike Canonical, the list order alone decides the codes: lengths 2, 2, 1 give 00, 01, 1 here,
// where Canonical would give 10, 11, 0.
CodeBook CodeBook::InListOrder(const uint8_t* lengths, const uint8_t* symbols, size_t count) {
    CodeBook book;
    // Symbols are bytes, so 256 entries hold whatever the list names; unlisted ones stay without a
    // code.
    book.codes_.resize(256);
    uint64_t code = 0;  // left-aligned in 32 bits
    for (size_t i = 0; i < count; ++i) {
        const uint8_t symbol = symbols[i], length = lengths[i];
        book.codes_[symbol] = Code{uint32_t(code >> (32 - length)), length};
        // A code of this length covers 2^(32 - length) of the 32-bit space, so the next one starts
        // right after it. The sum reaches 2^32 when the list fills the space, hence the 64-bit
        // type.
        code += uint64_t(1) << (32 - length);
    }
    return book;
}

namespace {

std::vector<CoefficientCodes> BuildIntra() {
    const FormatTables& t = Tables();
    std::vector<CoefficientCodes> sets(kIntraCodeSets);
    for (int s = 0; s < kIntraCodeSets; ++s) {
        CoefficientCodes& c = sets[size_t(s)];
        for (int j = 0; j < 2; ++j) {
            c.cbpPattern[j] = CodeBook::Canonical(t.intraCbpPattern(s, j), kCbpPatternSymbols);
            c.secondPattern[j] = CodeBook::Canonical(t.intraSecondPattern(s, j), kOtherPatternSymbols);
            c.thirdPattern[j] = CodeBook::Canonical(t.intraThirdPattern(s, j), kOtherPatternSymbols);
            for (int k = 0; k < 4; ++k) c.cbp[j][k] = CodeBook::Canonical(t.intraCbp(s, j, k), kCbpSymbols, t.cbpCodeValues);
        }
        for (int j = 0; j < 4; ++j) c.firstPattern[j] = CodeBook::Canonical(t.intraFirstPattern(s, j), kFirstPatternSymbols);
        c.coefficient = CodeBook::Canonical(t.intraCoefficient(s), kCoefficientSymbols);
    }
    return sets;
}

std::vector<CoefficientCodes> BuildInter() {
    const FormatTables& t = Tables();
    std::vector<CoefficientCodes> sets(kInterCodeSets);
    for (int s = 0; s < kInterCodeSets; ++s) {
        CoefficientCodes& c = sets[size_t(s)];
        // Only index 0 of the pattern books and two first-pattern books are filled. The rest stay
        // empty, and Has() is false for whatever symbol they are asked for.
        c.cbpPattern[0] = CodeBook::Canonical(t.interCbpPattern(s), kCbpPatternSymbols);
        for (int k = 0; k < 4; ++k) c.cbp[0][k] = CodeBook::Canonical(t.interCbp(s, k), kCbpSymbols, t.cbpCodeValues);
        for (int j = 0; j < 2; ++j) {
            c.firstPattern[j] = CodeBook::Canonical(t.interFirstPattern(s, j), kFirstPatternSymbols);
            c.secondPattern[j] = CodeBook::Canonical(t.interSecondPattern(s, j), kOtherPatternSymbols);
            c.thirdPattern[j] = CodeBook::Canonical(t.interThirdPattern(s, j), kOtherPatternSymbols);
        }
        c.coefficient = CodeBook::Canonical(t.interCoefficient(s), kCoefficientSymbols);
    }
    return sets;
}

}  // namespace

const CoefficientCodes& IntraCodes(int set) {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid. The index is not checked: set must be 0 to 4 here and 0 to 6 in InterCodes.
    static const std::vector<CoefficientCodes> sets = BuildIntra();
    return sets[size_t(set)];
}

const CoefficientCodes& InterCodes(int set) {
    static const std::vector<CoefficientCodes> sets = BuildInter();
    return sets[size_t(set)];
}

const CodeBook& PTypeCodes(int context) {
    static const std::vector<CodeBook> books = [] {
        std::vector<CodeBook> b;
        // The 7 contexts and 8 pairs, like the 6 and 7 for B pictures, are held to the tables'
        // real dimensions by the assertions in format_tables.cpp.
        for (int i = 0; i < 7; ++i) b.push_back(CodeBook::InListOrder(Tables().pTypes[i], 8));
        return b;
    }();
    return books[size_t(context)];
}

const CodeBook& BTypeCodes(int context) {
    static const std::vector<CodeBook> books = [] {
        std::vector<CodeBook> b;
        for (int i = 0; i < 6; ++i) b.push_back(CodeBook::InListOrder(Tables().bTypes[i], 7));
        return b;
    }();
    return books[size_t(context)];
}

}  // namespace rvenc
