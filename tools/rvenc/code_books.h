// SPDX-License-Identifier: LGPL-2.1-or-later
// Variable-length codes built the way the decoders build them from their length tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/rvenc/bit_writer.h"

namespace rvenc {

struct Code {
    uint32_t bits = 0;
    uint8_t length = 0;  // 0: the symbol cannot be coded
};

class CodeBook {
public:
    // Canonical codes: shortest first, symbols of one length in table order. With `values`,
    // symbol i stands for values[i] and the book is indexed by value.
    static CodeBook Canonical(const uint8_t* lengths, size_t count, const uint8_t* values = nullptr);
    // {symbol, length} pairs whose codes are handed out in list order.
    static CodeBook InListOrder(const uint8_t (*pairs)[2], size_t count);
    static CodeBook InListOrder(const uint8_t* lengths, const uint8_t* symbols, size_t count);

    bool Has(size_t symbol) const { return symbol < codes_.size() && codes_[symbol].length; }
    const Code& operator[](size_t symbol) const { return codes_[symbol]; }
    // The caller checks Has() first where a symbol may be missing.
    void Write(BitWriter& out, size_t symbol) const { out.Put(codes_[symbol].bits, codes_[symbol].length); }

private:
    std::vector<Code> codes_;
};

// The codes of one coefficient set: intra sets use every table, inter sets index 0 of the
// pattern tables and two first-pattern tables.
struct CoefficientCodes {
    CodeBook cbpPattern[2];
    CodeBook cbp[2][4];
    CodeBook firstPattern[4];
    CodeBook secondPattern[2];
    CodeBook thirdPattern[2];
    CodeBook coefficient;
};

const CoefficientCodes& IntraCodes(int set);
const CoefficientCodes& InterCodes(int set);
// 4.0 macroblock types by neighbour context.
const CodeBook& PTypeCodes(int context);
const CodeBook& BTypeCodes(int context);

}  // namespace rvenc
