// The codec library file names a stream's fourcc asks for, and the AAC buffer growth rule.
#include <gtest/gtest.h>

#include <string>

#include "audio/aac_packet_buffer.h"
#include "audio/audio_library_names.h"
#include "common/fourcc.h"

using namespace rmvb;

namespace {

struct NameCase {
    uint32_t fourcc;
    const char16_t* preferred;
    const char16_t* legacy;
};

class AudioLibraryNamesTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(AudioLibraryNamesTest, FollowTheFourcc) {
    const AudioLibraryNames names = AudioLibraryNamesFor(GetParam().fourcc);
    EXPECT_EQ(std::u16string(names.preferred), GetParam().preferred);
    EXPECT_EQ(std::u16string(names.legacy), GetParam().legacy);
}

INSTANTIATE_TEST_SUITE_P(
    Fourccs, AudioLibraryNamesTest,
    ::testing::Values(NameCase{fourcc::A14_4, u"14_4.dll", u"14_43260.dll"},
                      NameCase{fourcc::A28_8, u"28_8.dll", u"28_83260.dll"},
                      NameCase{fourcc::ATRC, u"ATRC.dll", u"ATRC3260.dll"},
                      NameCase{fourcc::COOK, u"COOK.dll", u"COOK3260.dll"},
                      NameCase{fourcc::DNET, u"DNET.dll", u"DNET3260.dll"},
                      NameCase{fourcc::SIPR, u"SIPR.dll", u"SIPR3260.dll"},
                      NameCase{fourcc::RAAC, u"RAAC.dll", u"RAAC3260.dll"},
                      NameCase{fourcc::RACP, u"RAAC.dll", u"RAAC3260.dll"},
                      NameCase{fourcc::RV40, u"RV40.dll", u"RV403260.dll"},
                      // Case-sensitive: only "RACP" itself is replaced.
                      NameCase{MakeFourcc('R', 'A', 'C', 'p'), u"RACp.dll", u"RACp3260.dll"},
                      // A zero byte ends the base name.
                      NameCase{MakeFourcc('C', 'O', 0, 'K'), u"CO.dll", u"CO3260.dll"},
                      NameCase{MakeFourcc('R', 'A', 'C', 0), u"RAC.dll", u"RAC3260.dll"},
                      NameCase{0, u".dll", u"3260.dll"},
                      NameCase{MakeFourcc('\xE9', 'x', 'y', 'z'), u"\u00E9xyz.dll", u"\u00E9xyz3260.dll"}));

struct GrowthCase {
    int32_t size;
    int32_t current;
    int64_t expected;
};

class AacBufferGrowthTest : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(AacBufferGrowthTest, GrowsOnlyForLargerPackets) {
    EXPECT_EQ(AacBufferCapacityFor(GetParam().size, GetParam().current), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, AacBufferGrowthTest,
                         ::testing::Values(GrowthCase{100, 0, 10240}, GrowthCase{6000, 10240, 10240},
                                           GrowthCase{12000, 10240, 24000}, GrowthCase{5120, 0, 10240},
                                           GrowthCase{5121, 0, 10242}, GrowthCase{10240, 10240, 10240},
                                           GrowthCase{10241, 10240, 20482}, GrowthCase{0, 0, 0},
                                           GrowthCase{-5, 0, 0}, GrowthCase{1, 24000, 24000},
                                           GrowthCase{0x7FFFFFFF, 0, 0xFFFFFFFEll}));

}  // namespace
