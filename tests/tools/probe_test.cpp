// SPDX-License-Identifier: LGPL-2.1-or-later
// probe against stand-ins placed where the plug-in looks: the registry folders, the common
// codecs folder and the application folder (bare names). The sample codec libraries serve as
// the stand-ins; fourccs outside the catalogue give file names no other test uses.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "codeclib/codec_library_search.h"
#include "common/fourcc.h"
#include "common/host_records.h"
#include "tests/support/codec_test_env.h"
#include "tools/rmhost/probe.h"
#include "tools/rmhost/text.h"

namespace {

using rmhost::ProbeFourcc;
using rmhost::ProbeReport;

// Test processes run in parallel: each test has names of its own.
const uint32_t kCommonAudio = MakeFourcc('Z', 'P', 'R', 'C');  // ZPRC.dll, ZPRC3260.dll
const uint32_t kBareAudio = MakeFourcc('Z', 'P', 'R', 'B');
// No test in this file places a library under this name, so the search for it must come up empty.
const uint32_t kMissingAudio = MakeFourcc('Z', 'P', 'R', 'N');

// Returns what PrintProbe writes, by way of a temporary file. The file position after printing is
// the text's length, so it has to be taken before the rewind. tmpfile opens in binary mode, so the
// bytes come back without newline translation.
std::string Printed(const ProbeReport& report) {
    std::FILE* file = std::tmpfile();
    rmhost::PrintProbe(report, file);
    std::string text(size_t(std::ftell(file)), '\0');
    std::rewind(file);
    text.resize(std::fread(&text[0], 1, text.size(), file));
    std::fclose(file);
    return text;
}

// Tells two cases apart: "(absent)" means the report has no row for the operation, while an empty
// string means the row is there but the library exports no such function.
std::string ExportOf(const ProbeReport& report, const char* operation) {
    for (const rmhost::ProbeExport& e : report.exports) {
        if (e.operation == operation) return e.foundName;
    }
    return "(absent)";
}

TEST(Probe, RegistryFolderLibraryLoadsWithItsEntryPoints) {
    testenv::PrivateClassesRoot root;
    testenv::TempFolder helix, realNetworks;
    root.SetFolder(kHelixCodecsKey, helix.Path());
    root.SetFolder(kRealNetworksCodecsKey, realNetworks.Path());
    // Only the second registry folder gets a file, so the Helix candidate has to be listed as not
    // existing and passed over.
    const std::u16string placed = realNetworks.Place(u"drvc.dll", u"sample_rv40.dll");

    const ProbeReport report = ProbeFourcc(fourcc::RV40);
    EXPECT_EQ(report.kind, kKindVideo);
    EXPECT_EQ(report.preferredName, u"drvc.dll");
    EXPECT_EQ(report.legacyName, u"drv43260.dll");
    // Helix, RealNetworks, common, bare; the same for the legacy name.
    ASSERT_EQ(report.candidates.size(), 8u);
    EXPECT_EQ(report.candidates[0].path, helix.Path() + u"drvc.dll");
    EXPECT_STREQ(CandidateSourceName(report.candidates[0].source), "Helix DT_Codecs folder");
    EXPECT_FALSE(report.candidates[0].exists);
    EXPECT_EQ(report.candidates[1].path, placed);
    EXPECT_STREQ(CandidateSourceName(report.candidates[1].source), "RealNetworks DT_Codecs folder");
    EXPECT_TRUE(report.candidates[1].exists);
    // A bare candidate is the file name alone, with no folder in front. Index 2, the common
    // folder, is not checked here.
    EXPECT_EQ(report.candidates[3].path, u"drvc.dll");
    EXPECT_TRUE(report.candidates[3].bare);
    // All four places are tried with the preferred name before the first is tried with the legacy
    // one, so legacy names start at index 4.
    EXPECT_EQ(report.candidates[4].path, helix.Path() + u"drv43260.dll");
    EXPECT_EQ(report.loadedIndex, 1);
    EXPECT_EQ(rmhost::Utf16(report.loadedPath), placed);
    // Rows are looked up by the plain operation name; foundName holds the export as the library
    // spells it, here with a codec prefix.
    EXPECT_EQ(ExportOf(report, "Transform"), "RV40toYUV420Transform");
    EXPECT_EQ(ExportOf(report, "HiveMessage"), "RV40toYUV420HiveMessage");
    EXPECT_TRUE(report.usable);
    EXPECT_NE(Printed(report).find("<- loads"), std::string::npos);
    // probe gives the library back: nothing of it stays loaded.
    EXPECT_FALSE(testenv::IsLoaded(placed));
}

TEST(Probe, CommonFolderLegacyNameAndTheAudioFolderText) {
    testenv::PrivateClassesRoot root;
    testenv::CommonCodecsFolderScope common;
    // Only the legacy name is placed, so the preferred one must fail in both places first.
    const std::u16string placed = common.Place(u"ZPRC3260.dll", u"sample_cook.dll");

    const ProbeReport report = ProbeFourcc(kCommonAudio, kKindAudio);
    ASSERT_EQ(report.candidates.size(), 4u);  // no registry folders: common and bare, twice
    EXPECT_EQ(report.candidates[0].path, common.Path() + u"ZPRC.dll");
    // The order is common ZPRC.dll, bare ZPRC.dll, common ZPRC3260.dll, bare ZPRC3260.dll, which
    // puts the placed file at index 2.
    EXPECT_EQ(report.candidates[2].path, placed);
    EXPECT_EQ(report.loadedIndex, 2);
    const std::string folder = rmhost::Utf8(common.Path());
    EXPECT_EQ(report.audioFolder, folder);
    for (const char* name : {"RADecode", "RAOpenCodec2", "RAOpenCodec", "RAGetFlavorProperty", "RASetDLLAccessPath"}) {
        EXPECT_EQ(ExportOf(report, name), name);
    }
    EXPECT_TRUE(report.usable);
    EXPECT_NE(Printed(report).find("\"DT_Codecs=" + folder + "\""), std::string::npos);
}

TEST(Probe, BareNameFromTheApplicationFolder) {
    testenv::PrivateClassesRoot root;
    const testenv::ExeFolderCopy copy(u"ZPRB3260.dll", u"sample_cook.dll");

    const ProbeReport report = ProbeFourcc(kBareAudio, kKindAudio);
    // The number of candidates is left open here; the bound only makes sure there is a last one to
    // look at. The bare legacy name is always the last tried.
    ASSERT_GE(report.candidates.size(), 2u);
    const rmhost::ProbeCandidate& bare = report.candidates.back();
    EXPECT_EQ(bare.path, u"ZPRB3260.dll");
    EXPECT_TRUE(bare.bare);
    EXPECT_TRUE(bare.exists);
    // `path` stays the bare name that was asked for, while `foundAt` gives the full location it
    // resolved to.
    EXPECT_EQ(bare.foundAt, testenv::ExeFolder() + u"ZPRB3260.dll");
    EXPECT_EQ(report.loadedIndex, int(report.candidates.size()) - 1);
    EXPECT_EQ(rmhost::Utf16(report.loadedPath), copy.Path());
}

TEST(Probe, NothingFoundSaysWhereToPutTheFiles) {
    testenv::PrivateClassesRoot root;
    const ProbeReport report = ProbeFourcc(kMissingAudio, kKindAudio);
    // -1 marks that no candidate loaded; otherwise loadedIndex is a position in `candidates`.
    EXPECT_EQ(report.loadedIndex, -1);
    for (const rmhost::ProbeCandidate& candidate : report.candidates) EXPECT_FALSE(candidate.exists);
    const std::string text = Printed(report);
    EXPECT_NE(text.find("nothing loads"), std::string::npos) << text;
    EXPECT_NE(text.find("Put ZPRN.dll (or ZPRN3260.dll)"), std::string::npos) << text;
    // The advice must name the real application folder, not just the file names.
    EXPECT_NE(text.find(rmhost::Utf8(testenv::ExeFolder())), std::string::npos) << text;
}

TEST(Probe, LibraryWithoutTheEntryPointsIsReportedUnusable) {
    testenv::PrivateClassesRoot root;
    testenv::TempFolder folder;
    root.SetFolder(kHelixCodecsKey, folder.Path());
    folder.Place(u"drvi.dll", u"sample_cook.dll");  // an audio library under a video name

    const ProbeReport report = ProbeFourcc(fourcc::RV41);
    // Loading and being usable are separate results: the file loads from the first candidate, yet
    // lacks the video entry points.
    EXPECT_EQ(report.loadedIndex, 0);
    EXPECT_EQ(ExportOf(report, "Init"), "");
    EXPECT_FALSE(report.usable);
    EXPECT_NE(Printed(report).find("MISSING (required)"), std::string::npos);
}

TEST(Probe, LackingOperationsAreNamedWithTheOpenOnesAsOneAlternative) {
    testenv::PrivateClassesRoot root;
    testenv::TempFolder folder;
    root.SetFolder(kHelixCodecsKey, folder.Path());
    folder.Place(u"ZPRL.dll", u"sample_rv40.dll");  // a video library under an audio name

    // This fourcc is outside the catalogue, so the kind is passed in; the audio kind decides which
    // operations are looked for.
    const ProbeReport report = ProbeFourcc(MakeFourcc('Z', 'P', 'R', 'L'), kKindAudio);
    ASSERT_EQ(report.loadedIndex, 0);
    EXPECT_FALSE(report.usable);
    // Either open function will do, so the two are joined with "or" as one entry at the end.
    // RASetFlavor is missing too but not listed, because a library is usable without it.
    EXPECT_EQ(rmhost::MissingOperations(report),
              "RACloseCodec, RADecode, RAFreeDecoder, RAGetFlavorProperty, RAInitDecoder, RAOpenCodec or RAOpenCodec2");
    const std::string printed = Printed(report);
    EXPECT_NE(printed.find("RAOpenCodec2         not exported (one open operation is required)"), std::string::npos);
    // The line break right after "not exported" proves that an optional operation carries no
    // remark about being required.
    EXPECT_NE(printed.find("RASetFlavor          not exported\n"), std::string::npos);
}

// For the audio rows the legacy name is the preferred stem with 3260 added, so 14_4 becomes
// 14_43260.dll. RACP takes the stem RAAC, not its own letters, and RV41 has its own preferred name
// but the legacy name RV40 also uses.
TEST(Probe, LibraryNamesFollowThePlugIn) {
    const struct {
        uint32_t fourcc;
        const char16_t *preferred, *legacy;
    } cases[] = {
        {fourcc::RV10, u"drvc.dll", u"drv13260.dll"}, {fourcc::RV20, u"drv2.dll", u"drv23260.dll"},
        {fourcc::RV41, u"drvi.dll", u"drv43260.dll"}, {fourcc::COOK, u"COOK.dll", u"COOK3260.dll"},
        {fourcc::RACP, u"RAAC.dll", u"RAAC3260.dll"}, {fourcc::A14_4, u"14_4.dll", u"14_43260.dll"},
    };
    testenv::PrivateClassesRoot root;
    for (const auto& c : cases) {
        // No kind is passed, since these fourccs are in the catalogue. The names are checked
        // without regard to whether any library loads.
        const ProbeReport report = ProbeFourcc(c.fourcc);
        EXPECT_EQ(report.preferredName, c.preferred);
        EXPECT_EQ(report.legacyName, c.legacy);
    }
}

// Codec folders outside the ANSI code page: probe shows the folder text the library receives (the
// short form), and every line it prints is UTF-8, so the console shows the real names.
TEST(Probe, FolderTextOfAFolderTheCodePageCannotHold) {
    testenv::PrivateClassesRoot root;
    testenv::TempFolder scratch;
    const testenv::ScopedFolder latin(scratch.Path() + u"m\u00e9dias\\");
    // Nested inside the Latin folder; locals are destroyed in reverse order, so this one goes
    // before its parent.
    const testenv::ScopedFolder cyrillic(latin.Path() + u"\u043a\u043e\u0434\u0435\u043a\u0438\\");
    root.SetFolder(kHelixCodecsKey, cyrillic.Path());
    cyrillic.Place(u"ZPRU.dll", u"sample_cook.dll");

    const ProbeReport report = ProbeFourcc(MakeFourcc('Z', 'P', 'R', 'U'), kKindAudio);
    ASSERT_EQ(report.loadedIndex, 0);
    wchar_t shortPath[MAX_PATH] = {};
    // The call returns 0 on failure, for example when the folder does not exist. The cast works
    // because wchar_t is 16 bits wide on Windows, like char16_t.
    ASSERT_NE(GetShortPathNameW(reinterpret_cast<const wchar_t*>(cyrillic.Path().c_str()), shortPath, MAX_PATH), 0u);
    const std::string shortFolder = rmhost::Utf8(std::wstring(shortPath));
    EXPECT_EQ(report.audioFolder, shortFolder);
    // Only the folder text handed to the library is shortened; the loaded path keeps the long
    // names.
    EXPECT_EQ(rmhost::Utf16(report.loadedPath), cyrillic.Path() + u"ZPRU.dll");
    const std::string text = Printed(report);
    EXPECT_NE(text.find("\"" + shortFolder + "\""), std::string::npos) << text;
    EXPECT_NE(text.find(rmhost::Utf8(cyrillic.Path())), std::string::npos) << "the candidates in UTF-8";
    // Bytes that are not valid UTF-8 would not survive the trip through UTF-16 unchanged, so
    // equality covers the whole output, not just the paths searched for above.
    EXPECT_EQ(rmhost::Utf8(rmhost::Utf16(text)), text) << "all of it is UTF-8";
}

}  // namespace
