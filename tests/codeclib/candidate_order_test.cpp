// SPDX-License-Identifier: LGPL-2.1-or-later
// The order in which the search tries its candidates, seen through the loader: copies of the
// stand-ins are placed in every folder of a case, and each load shows which copy came first;
// that copy is then released and deleted and the next load shows the one behind it.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cwctype>
#include <memory>
#include <string>
#include <vector>

#include "codeclib/codec_library.h"
#include "codeclib/codec_library_cache.h"
#include "codeclib/codec_library_search.h"
#include "tests/standins/generic/standin_id.h"
#include "tests/support/codec_paths.h"
#include "tests/support/codec_test_env.h"

namespace {

// Where a copy lies: the two scratch folders, the common codecs folder, the test's own folder.
enum Where { kF1, kF2, kCommon, kExe };
enum Name { kPreferred, kLegacy };
// A file on disk, unlike a Candidate, which is a path text the search forms. Two candidates can
// lead to the same copy, as F1 spelled with a backslash and with a slash do.
struct Copy {
    Where where;
    Name name;
};

// What a registry value holds. The rejected shapes all spell F1, whose copies must then never
// load through that value.
enum Value {
    kNone,
    kValueF1,
    kValueF1NoSeparator,
    kValueF1Slash,
    kValueF2,
    kValueMissingFolder,  // a folder under F1 that does not exist
    kValueF1AsBinary,
    kValueF1OddSize,
    kValueF1NoTerminator,
    kValueF1ThenNulThenF2,  // only F1, the text before the NUL, counts
    kValueTempReference,    // REG_EXPAND_SZ "%TEMP%\<F1's name>": taken literally, a relative folder, ignored
};

// A candidate: a folder (as the value or the common folder spells it) and a name.
enum Folder { kBare, kFolderF1, kFolderF1Slash, kFolderF2, kFolderMissing, kFolderCommon };
struct Candidate {
    Folder folder;
    Name name;
};

// One registry setup with the files placed for it. The loads must name every placed copy that a
// candidate reaches, because the test ends by expecting that nothing more can be loaded.
struct OrderCase {
    const char* name;
    Value helix;
    Value realNetworks;
    std::vector<Copy> placed;
    std::vector<Candidate> candidates;  // the whole list, in order
    std::vector<Copy> loads;            // the copies that load, one after the other
};

// Shorthand for the table below: the folder first, then P for the preferred name or L for the
// legacy one.
const Candidate CP{kFolderCommon, kPreferred}, CL{kFolderCommon, kLegacy};
const Candidate BP{kBare, kPreferred}, BL{kBare, kLegacy};
const Candidate F1P{kFolderF1, kPreferred}, F1L{kFolderF1, kLegacy};
const Candidate F2P{kFolderF2, kPreferred}, F2L{kFolderF2, kLegacy};

// Cases that use this also place copies in folders their values do not name. In HelixOnly the F2
// copies must never load, which the last load of the test confirms.
const std::vector<Copy> kEverywhere = {{kF1, kPreferred}, {kF1, kLegacy},     {kF2, kPreferred},  {kF2, kLegacy},
                                       {kCommon, kPreferred}, {kCommon, kLegacy}, {kExe, kPreferred}, {kExe, kLegacy}};

// The list runs through all folders with the preferred name before it starts again with the legacy
// name; within a name the order is Helix value, RealNetworks value, common folder, bare name. In
// PreferredNameBeforeAnyLegacy, F1 comes first but holds only the legacy name, so the preferred
// copy in F2 loads before it. In BothNameOneFolder the folder is listed twice, yet each copy loads
// once, since it is deleted after its load.
std::vector<OrderCase> OrderCases() {
    const std::vector<Copy> all = kEverywhere;
    return {
        {"NoValuesOnlyBareCopies", kNone, kNone, {{kExe, kPreferred}, {kExe, kLegacy}}, {CP, BP, CL, BL},
         {{kExe, kPreferred}, {kExe, kLegacy}}},
        {"NoValues", kNone, kNone, all, {CP, BP, CL, BL},
         {{kCommon, kPreferred}, {kExe, kPreferred}, {kCommon, kLegacy}, {kExe, kLegacy}}},
        {"HelixOnly", kValueF1, kNone, all, {F1P, CP, BP, F1L, CL, BL},
         {{kF1, kPreferred}, {kCommon, kPreferred}, {kExe, kPreferred}, {kF1, kLegacy}, {kCommon, kLegacy}, {kExe, kLegacy}}},
        {"RealNetworksOnly", kNone, kValueF2, all, {F2P, CP, BP, F2L, CL, BL},
         {{kF2, kPreferred}, {kCommon, kPreferred}, {kExe, kPreferred}, {kF2, kLegacy}, {kCommon, kLegacy}, {kExe, kLegacy}}},
        {"BothHelixFirst", kValueF1, kValueF2, all, {F1P, F2P, CP, BP, F1L, F2L, CL, BL},
         {{kF1, kPreferred}, {kF2, kPreferred}, {kCommon, kPreferred}, {kExe, kPreferred},
          {kF1, kLegacy}, {kF2, kLegacy}, {kCommon, kLegacy}, {kExe, kLegacy}}},
        {"BothNameOneFolder", kValueF1, kValueF1, all, {F1P, F1P, CP, BP, F1L, F1L, CL, BL},
         {{kF1, kPreferred}, {kCommon, kPreferred}, {kExe, kPreferred}, {kF1, kLegacy}, {kCommon, kLegacy}, {kExe, kLegacy}}},
        {"PreferredNameBeforeAnyLegacy", kValueF1, kValueF2, {{kF1, kLegacy}, {kF2, kPreferred}, {kExe, kLegacy}},
         {F1P, F2P, CP, BP, F1L, F2L, CL, BL}, {{kF2, kPreferred}, {kF1, kLegacy}, {kExe, kLegacy}}},
        {"OnlyCommonCopies", kNone, kNone, {{kCommon, kLegacy}, {kCommon, kPreferred}}, {CP, BP, CL, BL},
         {{kCommon, kPreferred}, {kCommon, kLegacy}}},
        {"FolderNamedButAbsent", kValueMissingFolder, kValueF2, {{kF2, kPreferred}, {kF2, kLegacy}},
         {{kFolderMissing, kPreferred}, F2P, CP, BP, {kFolderMissing, kLegacy}, F2L, CL, BL},
         {{kF2, kPreferred}, {kF2, kLegacy}}},
        {"NoSeparatorGetsBackslash", kValueF1NoSeparator, kNone, {{kF1, kPreferred}, {kF1, kLegacy}},
         {F1P, CP, BP, F1L, CL, BL}, {{kF1, kPreferred}, {kF1, kLegacy}}},
        {"SlashStaysSlash", kValueF1Slash, kNone, {{kF1, kPreferred}, {kF1, kLegacy}},
         {{kFolderF1Slash, kPreferred}, CP, BP, {kFolderF1Slash, kLegacy}, CL, BL}, {{kF1, kPreferred}, {kF1, kLegacy}}},
        {"EmbeddedNul", kValueF1ThenNulThenF2, kNone, {{kF1, kPreferred}, {kF2, kPreferred}},
         {F1P, CP, BP, F1L, CL, BL}, {{kF1, kPreferred}}},
        {"ExpandSzReferenceIsARelativeFolder", kValueTempReference, kNone, {{kF1, kPreferred}, {kExe, kLegacy}},
         {CP, BP, CL, BL}, {{kExe, kLegacy}}},
        {"OtherTypeRejected", kValueF1AsBinary, kValueF2, {{kF1, kPreferred}, {kF2, kLegacy}},
         {F2P, CP, BP, F2L, CL, BL}, {{kF2, kLegacy}}},
        {"OddSizeRejected", kValueF1OddSize, kValueF2, {{kF1, kPreferred}, {kF2, kLegacy}},
         {F2P, CP, BP, F2L, CL, BL}, {{kF2, kLegacy}}},
        {"NoTerminatorRejected", kValueF1NoTerminator, kValueF2, {{kF1, kPreferred}, {kF2, kLegacy}},
         {F2P, CP, BP, F2L, CL, BL}, {{kF2, kLegacy}}},
    };
}

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// OrderCase. Without it a failure would print the raw bytes of the case.
void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }

// Looks at the placed copies, not the candidates: every candidate list names the common folder,
// but only some cases put a file there.
bool UsesCommonFolder(const OrderCase& c) {
    for (const Copy& copy : c.placed) {
        if (copy.where == kCommon) return true;
    }
    return false;
}

// For comparing only: Windows ignores case in paths and takes both separators, so the loader may
// report another spelling than the one it was given.
std::u16string Normalised(std::u16string path) {
    for (char16_t& unit : path) unit = unit == u'/' ? u'\\' : char16_t(std::towlower(unit));
    return path;
}

class CandidateOrder : public testing::TestWithParam<OrderCase> {
protected:
    void SetUp() override {
        // Place() dereferences this pointer for common copies, which is valid because the same
        // list of placed copies decides both.
        if (UsesCommonFolder(GetParam())) common_ = std::make_unique<testenv::CommonCodecsFolderScope>();
    }

    std::u16string FileName(Name name) const { return name == kPreferred ? preferred_ : legacy_; }
    std::u16string FolderOf(Where where) const {
        switch (where) {
            case kF1: return f1_.Path();
            case kF2: return f2_.Path();
            case kCommon: return u"C:\\Program Files\\Common Files\\Real\\Codecs\\";
            case kExe: break;
        }
        return testenv::ExeFolder();
    }
    std::u16string PathOf(const Copy& copy) const { return FolderOf(copy.where) + FileName(copy.name); }

    // Gives the exact spelling the search must produce. A folder stored without a separator is
    // expected with a backslash added, while one ending in a slash keeps it and gets nothing more.
    // A bare candidate is the file name alone.
    std::u16string CandidateText(const Candidate& c) const {
        std::u16string folder;
        switch (c.folder) {
            case kBare: break;
            case kFolderF1: folder = f1_.Path(); break;
            case kFolderF1Slash: folder = WithoutSeparator(f1_.Path()) + u"/"; break;
            case kFolderF2: folder = f2_.Path(); break;
            case kFolderMissing: folder = f1_.Path() + u"missing\\"; break;
            case kFolderCommon: folder = FolderOf(kCommon); break;
        }
        return folder + FileName(c.name);
    }

    // Drops the last character without looking at it, so the folder must end in a separator.
    static std::u16string WithoutSeparator(const std::u16string& folder) { return folder.substr(0, folder.size() - 1); }
    // "%TEMP%\rmvbdec-...": names F1 only if the reference were expanded.
    std::u16string TempReference() const {
        // Only the last part of F1's path is kept, so the reference fits only while F1 lies
        // directly in the TEMP folder. The test checks that by expanding it.
        const std::u16string f1 = WithoutSeparator(f1_.Path());
        return u"%TEMP%\\" + f1.substr(f1.find_last_of(u'\\') + 1);
    }

    void StoreValue(const char16_t* key, Value value) {
        const std::u16string f1 = WithoutSeparator(f1_.Path());
        // The byte size is passed apart from the text so that a case can state one that does not
        // match it. The added unit also supplies the extra byte that the odd size reads past the
        // terminator.
        auto store = [&](uint32_t type, std::u16string data, uint32_t byteSize) {
            data.push_back(u'#');  // keeps the registry from adding a terminator of its own
            root_.SetRawValue(key, type, data.data(), byteSize);
        };
        // Sizes are in bytes of UTF-16 with the terminator counted: 10 units give 22.
        auto bytesWithTerminator = [](const std::u16string& text) { return uint32_t((text.size() + 1) * 2); };
        switch (value) {
            case kNone: return;
            case kValueF1: return root_.SetFolder(key, f1_.Path());
            case kValueF1NoSeparator: return root_.SetFolder(key, f1);
            case kValueF1Slash: return root_.SetFolder(key, f1 + u"/");
            case kValueF2: return root_.SetFolder(key, f2_.Path());
            case kValueMissingFolder: return root_.SetFolder(key, f1_.Path() + u"missing");
            // The data and size are those of a valid string, so only the type can lead to the
            // rejection.
            case kValueF1AsBinary: return store(3, f1 + u'\0', bytesWithTerminator(f1));
            case kValueF1OddSize: return store(REG_SZ, f1 + u'\0', bytesWithTerminator(f1) + 1);
            // The size ends right after the last character, so the stored value has no NUL at all.
            case kValueF1NoTerminator: return store(REG_SZ, f1, uint32_t(f1.size() * 2));
            case kValueF1ThenNulThenF2: {
                // The size covers both paths and the final NUL, so the value is well formed as a
                // whole and the reader has to stop at the first NUL by itself.
                const std::u16string text = f1 + u'\0' + f2_.Path() + u'\0';
                return store(REG_SZ, text, uint32_t(text.size() * 2));
            }
            case kValueTempReference: {
                const std::u16string text = TempReference() + u'\0';
                return store(REG_EXPAND_SZ, text, uint32_t(text.size() * 2));
            }
        }
    }

    void Place(const Copy& copy) {
        const char16_t* built = copy.name == kPreferred ? u"generic_standin_a.dll" : u"generic_standin_b.dll";
        switch (copy.where) {
            case kF1: f1_.Place(FileName(copy.name).c_str(), built); break;
            case kF2: f2_.Place(FileName(copy.name).c_str(), built); break;
            case kCommon: common_->Place(FileName(copy.name), built); break;
            case kExe: exeCopies_.push_back(std::make_unique<testenv::ExeFolderCopy>(FileName(copy.name), built)); break;
        }
    }

    testenv::PrivateClassesRoot root_;
    testenv::TempFolder f1_;
    testenv::TempFolder f2_;
    std::unique_ptr<testenv::CommonCodecsFolderScope> common_;
    std::vector<std::unique_ptr<testenv::ExeFolderCopy>> exeCopies_;
    const std::u16string preferred_ = testenv::UniqueDllName(u"clpref");
    const std::u16string legacy_ = testenv::UniqueDllName(u"cllegacy");
};

TEST_P(CandidateOrder, ListAndLoads) {
    const OrderCase& c = GetParam();
    // The values must be in place before the folders are read and before the first load.
    StoreValue(kHelixCodecsKey, c.helix);
    StoreValue(kRealNetworksCodecsKey, c.realNetworks);

    std::vector<std::u16string> expected;
    for (const Candidate& candidate : c.candidates) expected.push_back(CandidateText(candidate));
    // Compared before any copy is placed: the list comes from the values alone, and a folder that
    // does not exist is still listed.
    EXPECT_EQ(Paths(BuildCandidateList(ReadCodecFolders(), preferred_.c_str(), legacy_.c_str())), expected);

    if (c.helix == kValueTempReference) {
        // The reference does name F1 once expanded, so a load from F1 would show an expansion.
        wchar_t expanded[MAX_PATH] = {};
        const std::u16string reference = TempReference();
        ASSERT_NE(ExpandEnvironmentStringsW(reinterpret_cast<const wchar_t*>(reference.c_str()), expanded, MAX_PATH), 0u);
        EXPECT_EQ(Normalised(reinterpret_cast<const char16_t*>(expanded)), Normalised(WithoutSeparator(f1_.Path())));
    }
    // All copies are placed before the first load, so every load chooses among all that are left.
    for (const Copy& copy : c.placed) Place(copy);
    for (const Copy& copy : c.loads) {
        SCOPED_TRACE(testing::Message() << "copy in folder " << copy.where << ", name " << copy.name);
        platform::Module module = LoadCodecLibrary(preferred_.c_str(), legacy_.c_str());
        ASSERT_NE(module, nullptr);
        EXPECT_EQ(Normalised(testenv::ModulePath(module)), Normalised(PathOf(copy)));
        // The export shows which built file was really mapped, independently of the path the
        // loader reports.
        auto id = reinterpret_cast<StandinIdFunction>(platform::FindExport(module, "StandinId"));
        ASSERT_NE(id, nullptr);
        EXPECT_EQ(id(), copy.name == kPreferred ? kStandinA : kStandinB);

        // The entry holds the candidate text exactly as the search made it.
        const auto& entries = TheCodecLibraryCache().Entries();
        // Exactly one entry also shows that the release in the previous round removed its own.
        ASSERT_EQ(entries.size(), 1u);
        const std::u16string path = Text(entries.front().path);
        if (copy.where == kExe) {
            // A bare candidate is recorded by name only, although the loader found it in the
            // test's folder.
            EXPECT_EQ(path, FileName(copy.name));
        } else {
            EXPECT_EQ(Normalised(path), Normalised(PathOf(copy)));
            // Normalising hides the difference between slash and backslash, so the unchanged text
            // must also be one of the expected candidates.
            EXPECT_NE(std::find(expected.begin(), expected.end(), path), expected.end());
        }

        // The release has to come before the deletion, because Windows does not delete a DLL that
        // is still mapped. If the copy stayed, the next round would load it again instead of the
        // one behind it.
        ReleaseCodecLibrary(module);
        EXPECT_FALSE(testenv::IsLoaded(PathOf(copy)));
        ASSERT_TRUE(testenv::DeleteFileAt(PathOf(copy)));
    }
    // Copies that no load names may still lie on disk, such as the one in F1 when its value was
    // rejected. A search that reached one of them would return it here.
    EXPECT_EQ(LoadCodecLibrary(preferred_.c_str(), legacy_.c_str()), nullptr);
    EXPECT_TRUE(TheCodecLibraryCache().Entries().empty());
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Folders, CandidateOrder, testing::ValuesIn(OrderCases()),
                         [](const testing::TestParamInfo<OrderCase>& info) { return std::string(info.param.name); });

// A folder value without a drive would be taken relative to the current directory, where a
// media file (and whatever was planted beside it) sits: it is ignored, even where the current
// directory does hold the folder it names.
TEST(RelativeFolderValue, IsIgnoredWhereTheCurrentDirectoryHasIt) {
    testenv::PrivateClassesRoot root;
    testenv::TempFolder planted;
    const std::u16string name = testenv::UniqueDllName(u"relcodec");
    planted.Place(name.c_str(), u"generic_standin_a.dll");
    const std::u16string folder = planted.Path().substr(0, planted.Path().size() - 1);
    const size_t cut = folder.find_last_of(u'\\');
    const std::u16string parent = folder.substr(0, cut + 1);
    const std::u16string relative = folder.substr(cut + 1);
    root.SetFolder(kHelixCodecsKey, relative);
    testenv::CurrentDirectoryScope inParent(parent);

    // An ignored value reads as empty text.
    EXPECT_EQ(Text(ReadCodecFolder(kHelixCodecsKey)), u"");
    EXPECT_EQ(LoadCodecLibrary(name.c_str(), u"none.dll"), nullptr);
    EXPECT_FALSE(testenv::IsLoaded(planted.Path() + name));
    // The plain loader would have resolved the relative path there.
    platform::Module plain = testenv::LoadWithPlainSearch(relative + u"\\" + name);
    ASSERT_NE(plain, nullptr);
    platform::UnloadModule(plain);
}

}  // namespace
