// SPDX-License-Identifier: LGPL-2.1-or-later
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin/catalogue.h"
#include "plugin/entry_points.h"
#include "common/fourcc.h"

namespace {

// Pins down the decoder table that a host reads: its contents, its order, its end marker and the
// lookup built on the same codes. The expected rows serve two tests, one comparing them field by
// field with the catalogue and one passing their codes to the lookup.
struct Row {
    const char* name;
    uint32_t fourcc;
    int32_t kind;
};

// Order matters, as rows are compared by index. Codes hold their first character in the lowest
// byte: 0x30315652 is 52 56 31 30 in memory, "RV10".
const Row kExpected[] = {
    {"Real Video 10 Decoder", 0x30315652, 2},   {"Real Video 20 Decoder", 0x30325652, 2},
    {"Real Video 30 Decoder", 0x30335652, 2},   {"Real Video 40 Decoder", 0x30345652, 2},
    {"Real Video 41 Decoder", 0x31345652, 2},   {"Real Audio 14_4 Decoder", 0x345F3431, 3},
    {"Real Audio 28_8 Decoder", 0x385F3832, 3}, {"Real Audio ATRC Decoder", 0x43525441, 3},
    {"Real Audio COOK Decoder", 0x4B4F4F43, 3}, {"Real Audio DNET Decoder", 0x54454E44, 3},
    {"Real Audio SIPR Decoder", 0x52504953, 3}, {"Real Audio RAAC Decoder", 0x43414152, 3},
    {"Real Audio RACP Decoder", 0x50434152, 3},
};

TEST(Catalogue, RowsHoldNamesFourccsKindsAndTheSharedEntryPoints) {
    const DecoderInfo* rows = DecoderCatalogue();
    for (size_t i = 0; i < 13; ++i) {
        SCOPED_TRACE(kExpected[i].name);
        const DecoderInfo& row = rows[i];
        const size_t length = std::strlen(kExpected[i].name);
        // Guards the expected table itself against typing slips: 21 characters for a video name,
        // 23 for an audio name.
        EXPECT_EQ(length, kExpected[i].kind == 2 ? 21u : 23u);
        for (size_t unit = 0; unit < length; ++unit) EXPECT_EQ(row.name[unit], char16_t(kExpected[i].name[unit]));
        // The rest of the fixed-size name field must be zero, not just the first unit after the
        // text.
        for (size_t unit = length; unit < kDecoderNameUnits; ++unit) EXPECT_EQ(row.name[unit], 0) << unit;
        EXPECT_EQ(row.fourcc, kExpected[i].fourcc);
        EXPECT_EQ(row.kind, kExpected[i].kind);
        EXPECT_EQ(row.hostValue, 3);
        // Every row must point at the same functions, so a host may call through whichever row it
        // holds.
        EXPECT_EQ(row.ReservedEntry1, &ReservedEntry1);
        EXPECT_EQ(row.ReservedEntry2, &ReservedEntry2);
        EXPECT_EQ(row.CreateDecoder, &CreateDecoder);
        EXPECT_EQ(row.DecodeSample, &DecodeSample);
        EXPECT_EQ(row.GetDecodedOutput, &GetDecodedOutput);
        EXPECT_EQ(row.FlushDecoder, &FlushDecoder);
        EXPECT_EQ(row.ReleaseDecoder, &ReleaseDecoder);
    }
}

TEST(Catalogue, EndsWithAnAllZeroRow) {
    const DecoderInfo zero{};
    // Index 13 is the row right after the 13 decoders; a caller that walks until CreateDecoder is
    // null stops here.
    EXPECT_EQ(std::memcmp(&DecoderCatalogue()[13], &zero, sizeof zero), 0);
}

TEST(Catalogue, FourccCheckAcceptsExactlyTheCataloguedCodes) {
    for (const Row& row : kExpected) EXPECT_TRUE(IsCataloguedFourcc(row.fourcc)) << row.name;
    EXPECT_FALSE(IsCataloguedFourcc(0));  // the terminator's zero is no fourcc
    EXPECT_FALSE(IsCataloguedFourcc(MakeFourcc('R', 'V', '5', '0')));
    EXPECT_FALSE(IsCataloguedFourcc(MakeFourcc('c', 'o', 'o', 'k')));  // case matters
}

}  // namespace
