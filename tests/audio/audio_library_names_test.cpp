// SPDX-License-Identifier: LGPL-2.1-or-later
// The codec library file names a stream's fourcc asks for, the folder text taken from a loaded
// library's file name, and the AAC buffer growth rule.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "audio/aac_packet_buffer.h"
#include "audio/audio_codec_folder.h"
#include "audio/audio_library_names.h"
#include "common/fourcc.h"

namespace {

struct NameCase {
    uint32_t fourcc;
    const char16_t* preferred;
    const char16_t* legacy;
};

class AudioLibraryNamesTest : public ::testing::TestWithParam<NameCase> {};

// Both names are compared as text, against expectations written out in full, so a wrong suffix or
// a wrong base name shows in either one.
TEST_P(AudioLibraryNamesTest, FollowTheFourcc) {
    const AudioLibraryNames names = AudioLibraryNamesFor(GetParam().fourcc);
    EXPECT_EQ(std::u16string(names.preferred), GetParam().preferred);
    EXPECT_EQ(std::u16string(names.legacy), GetParam().legacy);
}

// RACP shares the names of RAAC, and a zero fourcc leaves an empty base name, so just the endings
// remain. The 0xE9 byte must become the single unit U+00E9; where char is signed, a sign-extending
// conversion would give U+FFE9 instead.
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

// A file name of `length` characters: "C:\\", one folder of the rest, "\\COOK.dll".
std::string LongName(size_t length) {
    const std::string file = "\\COOK.dll";
    return "C:\\" + std::string(length - 3 - file.size(), 'd') + file;
}

struct FolderNameCase {
    const char* label;
    std::string name;
    uint32_t length;  // as the loader reports it
    std::string folder;
};

void PrintTo(const FolderNameCase& c, std::ostream* os) { *os << c.label; }

class CodecFolderFromNameTest : public ::testing::TestWithParam<FolderNameCase> {};

TEST_P(CodecFolderFromNameTest, IsTheNameUpToItsLastBackslash) {
    char folder[kCodecFolderCapacity];
    std::memset(folder, 'x', sizeof folder);
    CodecFolderFromModuleName(GetParam().name.c_str(), GetParam().length, folder);
    EXPECT_EQ(std::string(folder), GetParam().folder);
}

// The loader reports the buffer's capacity for a name it had to cut: that name's folder may be
// some other folder, so it gives none.
INSTANTIATE_TEST_SUITE_P(
    Cases, CodecFolderFromNameTest,
    ::testing::Values(FolderNameCase{"Plain", "C:\\Codecs\\COOK.dll", 18, "C:\\Codecs\\"},
                      FolderNameCase{"NoBackslash", "COOK.dll", 8, ""}, FolderNameCase{"Empty", "", 0, ""},
                      FolderNameCase{"Longest", LongName(259), 259, LongName(259).substr(0, 259 - 8)},
                      FolderNameCase{"Cut", LongName(300).substr(0, 259), 260, ""}),
    [](const ::testing::TestParamInfo<FolderNameCase>& info) { return std::string(info.param.label); });

struct GrowthCase {
    int32_t size;
    int32_t current;
    // Wider than the packet size, because twice the largest 32-bit size does not fit in int32_t.
    int64_t expected;
};

class AacBufferGrowthTest : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(AacBufferGrowthTest, GrowsOnlyForLargerPackets) {
    EXPECT_EQ(AacBufferCapacityFor(GetParam().size, GetParam().current), GetParam().expected);
}

// A packet that fits leaves the capacity alone: 6000 stays at 10240 although its double is 12000.
// A larger one asks for twice its size, but at least 10240: 100 gives 10240, 5121 gives 10242 and
// 12000 gives 24000. Zero and negative sizes never exceed the current capacity, so an empty buffer
// stays at 0.
INSTANTIATE_TEST_SUITE_P(Cases, AacBufferGrowthTest,
                         ::testing::Values(GrowthCase{100, 0, 10240}, GrowthCase{6000, 10240, 10240},
                                           GrowthCase{12000, 10240, 24000}, GrowthCase{5120, 0, 10240},
                                           GrowthCase{5121, 0, 10242}, GrowthCase{10240, 10240, 10240},
                                           GrowthCase{10241, 10240, 20482}, GrowthCase{0, 0, 0},
                                           GrowthCase{-5, 0, 0}, GrowthCase{1, 24000, 24000},
                                           GrowthCase{0x7FFFFFFF, 0, 0xFFFFFFFEll}));

}  // namespace
