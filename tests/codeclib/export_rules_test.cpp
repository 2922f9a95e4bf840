// SPDX-License-Identifier: LGPL-2.1-or-later
// What the plug-in requires of a codec library's exports: the decoders refuse a library by this
// rule and `rmhost probe` names what it lacks by the same one.
#include <gtest/gtest.h>

#include <string>

#include "codeclib/codec_exports.h"

namespace {

// Two required operations, two of which one is enough, one optional.
const CodecExport kTable[] = {
    {"A", "A", nullptr, ExportNeed::Required},   {"B", "B", nullptr, ExportNeed::Required},
    {"O1", "O1", nullptr, ExportNeed::OneOfOpen}, {"O2", "O2", nullptr, ExportNeed::OneOfOpen},
    {"X", "X", nullptr, ExportNeed::Optional},
};
constexpr size_t kRows = sizeof(kTable) / sizeof(kTable[0]);

struct RuleCase {
    const char* found;    // per row: '1' found, '0' missing
    const char* lacking;  // per row: '1' when the plug-in lacks it
    bool complete;
};

const RuleCase kCases[] = {
    {"11111", "00000", true},  {"11100", "00000", true},  {"11010", "00000", true},
    {"11000", "00110", false}, {"01110", "10000", false}, {"00001", "11110", false},
    {"10111", "01000", false},
};

TEST(ExportRules, LackingRowsAndCompletenessFollowTheNeeds) {
    char found[kRows] = {};
    for (const RuleCase& c : kCases) {
        ResolvedExport resolved[kRows];
        for (size_t row = 0; row < kRows; ++row) {
            resolved[row].address = c.found[row] == '1' ? &found[row] : nullptr;
            resolved[row].name = c.found[row] == '1' ? kTable[row].firstName : nullptr;
        }
        std::string lacking;
        for (size_t row = 0; row < kRows; ++row) lacking += ExportLacking(kTable, kRows, resolved, row) ? '1' : '0';
        EXPECT_EQ(lacking, c.lacking) << c.found;
        EXPECT_EQ(ExportsComplete(kTable, kRows, resolved), c.complete) << c.found;
    }
}

TEST(ExportRules, ATableWithoutOpenOperationsNeedsOnlyItsRequiredOnes) {
    ResolvedExport resolved[2] = {{&resolved[0], "A"}, {nullptr, nullptr}};
    EXPECT_TRUE(ExportsComplete(kTable + 4, 1, resolved + 1));
    EXPECT_TRUE(ExportsComplete(kTable, 1, resolved));
    EXPECT_FALSE(ExportsComplete(kTable, 2, resolved));
}

}  // namespace
