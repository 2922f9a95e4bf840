// SPDX-License-Identifier: LGPL-2.1-or-later
// The registry values that name codec folders, and the common codecs folder.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "codeclib/codec_library_search.h"
#include "tests/support/codec_paths.h"
#include "tests/support/codec_test_env.h"

namespace {

constexpr uint32_t kRegBinary = 3;
constexpr uint32_t kRegDword = 4;
constexpr uint32_t kRegMultiSz = 7;
constexpr int32_t kErrorFileNotFound = 2;
constexpr int32_t kErrorMoreData = 234;

// Stores `units` as the Helix key's default value with `byteSize` bytes. The registry adds a
// terminator when the unit just behind the data is NUL, so a value meant to have none is
// stored from a buffer with one more unit of text behind it.
void StoreUnits(testenv::PrivateClassesRoot& root, uint32_t type, std::u16string units, uint32_t byteSize) {
    units.push_back(u'#');
    root.SetRawValue(kHelixCodecsKey, type, units.data(), byteSize);
}

void StoreString(testenv::PrivateClassesRoot& root, uint32_t type, const std::u16string& text) {
    const std::u16string withTerminator = text + u'\0';
    StoreUnits(root, type, withTerminator, uint32_t(withTerminator.size() * 2));
}

struct ValueCase {
    const char* name;
    std::function<void(testenv::PrivateClassesRoot&)> store;
    int32_t status;        // what ReadDefaultStringValue gives
    uint32_t count;        // units it reports
    std::u16string folder; // what ReadCodecFolder makes of it
};

const std::u16string kLong519 = u"C:\\" + std::u16string(516, u'a');  // 519 units of text

std::vector<ValueCase> ValueCases() {
    using Root = testenv::PrivateClassesRoot;
    return {
        {"PlainGetsBackslash", [](Root& r) { StoreString(r, 1, u"C:\\codecs"); }, 0, 10, u"C:\\codecs\\"},
        {"TrailingBackslashKept", [](Root& r) { StoreString(r, 1, u"C:\\codecs\\"); }, 0, 11, u"C:\\codecs\\"},
        {"TrailingSlashStaysSlash", [](Root& r) { StoreString(r, 1, u"C:/codecs/"); }, 0, 11, u"C:/codecs/"},
        {"ExpandSzUsedLiterally", [](Root& r) { StoreString(r, 2, u"C:\\%SystemRoot%\\codecs"); }, 0, 23,
         u"C:\\%SystemRoot%\\codecs\\"},
        {"UncPathAccepted", [](Root& r) { StoreString(r, 1, u"\\\\server\\codecs"); }, 0, 16, u"\\\\server\\codecs\\"},
        // A third separator where the server name belongs: no server, a rooted folder of the current drive.
        {"NoServerNameIgnored", [](Root& r) { StoreString(r, 1, u"\\\\\\codecs"); }, 0, 10, u""},
        // A folder that names no drive or server would be found through the current directory.
        {"RelativeFolderIgnored", [](Root& r) { StoreString(r, 1, u"codecs"); }, 0, 7, u""},
        {"RootedWithoutDriveIgnored", [](Root& r) { StoreString(r, 1, u"\\codecs"); }, 0, 8, u""},
        {"DriveRelativeIgnored", [](Root& r) { StoreString(r, 1, u"C:codecs"); }, 0, 9, u""},
        {"NotADriveLetterIgnored", [](Root& r) { StoreString(r, 1, u"{:\\codecs"); }, 0, 10, u""},
        {"ExpandReferenceAloneIgnored", [](Root& r) { StoreString(r, 2, u"%SystemRoot%\\codecs"); }, 0, 20, u""},
        {"EmbeddedNulKeepsTextBeforeIt",
         [](Root& r) { StoreString(r, 1, std::u16string(u"C:\\one\0D:\\two", 13)); }, 0, 14, u"C:\\one\\"},
        {"TerminatorOnlyIsEmpty", [](Root& r) { StoreString(r, 1, u""); }, 0, 1, u""},
        {"NoBytesIsEmpty", [](Root& r) { StoreUnits(r, 1, u"", 0); }, 0, 0, u""},
        {"LongestWithTerminatorAccepted", [](Root& r) { StoreString(r, 1, kLong519); }, 0, 520, kLong519 + u"\\"},
        {"BinaryRejected", [](Root& r) { StoreString(r, kRegBinary, u"C:\\codecs"); }, 13, 0, u""},
        {"MultiSzRejected", [](Root& r) { StoreString(r, kRegMultiSz, std::u16string(u"C:\\codecs\0", 10)); }, 13,
         0, u""},
        {"DwordRejected",
         [](Root& r) {
             const uint32_t value = 0x3a43;
             r.SetRawValue(kHelixCodecsKey, kRegDword, &value, 4);
         },
         13, 0, u""},
        {"OddSizeRejected", [](Root& r) { StoreUnits(r, 1, std::u16string(u"C:\\odd\0", 7), 15); }, 13, 0, u""},
        {"NoTerminatorRejected", [](Root& r) { StoreUnits(r, 1, u"C:\\codecs", 18); }, 13, 0, u""},
        {"NoTerminatorAt520UnitsRejected", [](Root& r) { StoreUnits(r, 1, kLong519 + u'b', 1040); }, 13, 0, u""},
        {"Over520UnitsRejected", [](Root& r) { StoreString(r, 1, kLong519 + u'b'); }, kErrorMoreData, 0, u""},
        {"NoDefaultValue",
         [](Root& r) { r.SetFolder((std::u16string(kHelixCodecsKey) + u"\\Sub").c_str(), u"C:\\codecs"); },
         kErrorFileNotFound, 0, u""},
    };
}

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class CodecFolderValue : public testing::TestWithParam<ValueCase> {
protected:
    testenv::PrivateClassesRoot root_;
};

TEST_P(CodecFolderValue, StatusCountAndFolder) {
    const ValueCase& c = GetParam();
    c.store(root_);

    platform::RegistryKey key = nullptr;
    ASSERT_EQ(platform::OpenClassesRootKey(kHelixCodecsKey, &key), 0);
    std::u16string buffer(kSearchBufferUnits, u'\xfffe');
    uint32_t count = kSearchBufferUnits;
    EXPECT_EQ(ReadDefaultStringValue(key, &buffer[0], count), c.status);
    EXPECT_EQ(count, c.count);
    platform::CloseKey(key);

    EXPECT_EQ(Text(ReadCodecFolder(kHelixCodecsKey)), c.folder);
}

INSTANTIATE_TEST_SUITE_P(Shapes, CodecFolderValue, testing::ValuesIn(ValueCases()),
                         [](const testing::TestParamInfo<ValueCase>& info) { return std::string(info.param.name); });

TEST(CodecFolder, MissingKeyIsEmpty) {
    testenv::PrivateClassesRoot root;
    EXPECT_EQ(Text(ReadCodecFolder(kHelixCodecsKey)), u"");
    EXPECT_EQ(Text(ReadCodecFolder(kRealNetworksCodecsKey)), u"");
}

TEST(CodecFolder, EachKeyReadsItsOwnValue) {
    testenv::PrivateClassesRoot root;
    root.SetFolder(kHelixCodecsKey, u"C:\\helix");
    root.SetFolder(kRealNetworksCodecsKey, u"C:\\real\\");
    const CodecFolders folders = ReadCodecFolders();
    EXPECT_EQ(Text(folders.helix), u"C:\\helix\\");
    EXPECT_EQ(Text(folders.realNetworks), u"C:\\real\\");
}

TEST(CommonCodecsFolder, IsUnderTheWindowsDrive) {
    EXPECT_EQ(Text(CommonCodecsFolder()), u"C:\\Program Files\\Common Files\\Real\\Codecs\\");
}

// The Windows directory query cannot be made to fail under Wine, so its result is fed in.
TEST(CommonCodecsFolder, FromQueryResult) {
    const std::u16string tail = u"Program Files\\Common Files\\Real\\Codecs\\";
    struct Case {
        uint32_t result;
        std::u16string buffer;  // what the query left; '?' marks units it did not write
        std::u16string folder;
    };
    const Case cases[] = {
        {10, std::u16string(u"C:\\windows\0", 11), u"C:\\" + tail},
        {3, std::u16string(u"D:\\\0", 4), u"D:\\" + tail},
        {2, std::u16string(u"E:\0?", 4), u"E:" + tail},
        {519, u"F:\\" + std::u16string(516, u'w') + u'\0', u"F:\\" + tail},
        {0, u"G:\\????", u""},     // failed
        {520, u"H:\\????", u""},   // did not fit: nothing was written
        {1000, u"I:\\????", u""},
    };
    for (const Case& c : cases) {
        std::u16string buffer = c.buffer;
        buffer.resize(kSearchBufferUnits, u'?');
        EXPECT_EQ(Text(CommonCodecsFolderFrom(c.result, buffer.data(), kSearchBufferUnits)), c.folder) << c.result;
    }
}

// Which common codecs folder a process uses: under WOW64 the 32-bit programs' common files, as
// the system records them or else on the Windows drive; elsewhere the Program Files one. (Wine's
// 32-bit prefix is not WOW64, so the facts are fed in.)
TEST(CommonCodecsFolder, ForTheProcessKind) {
    const std::u16string x86Tail = u"Program Files (x86)\\Common Files\\Real\\Codecs\\";
    struct Case {
        const char* name;
        uint32_t result;
        std::u16string windows;
        bool wow64;
        std::u16string recorded;  // the 32-bit common files folder the system records
        std::u16string folder;
    };
    const Case cases[] = {
        {"native: the recorded folder plays no part", 10, u"C:\\windows", false, u"D:\\x86 common",
         u"C:\\Program Files\\Common Files\\Real\\Codecs\\"},
        {"WOW64: the recorded folder", 10, u"C:\\windows", true, u"D:\\Programme (x86)\\Gemeinsame Dateien",
         u"D:\\Programme (x86)\\Gemeinsame Dateien\\Real\\Codecs\\"},
        {"WOW64: a recorded folder ending in a separator", 10, u"C:\\windows", true, u"E:\\cf86\\",
         u"E:\\cf86\\Real\\Codecs\\"},
        {"WOW64: a UNC folder", 10, u"C:\\windows", true, u"\\\\server\\cf86", u"\\\\server\\cf86\\Real\\Codecs\\"},
        {"WOW64: nothing recorded", 10, u"C:\\windows", true, u"", u"C:\\" + x86Tail},
        {"WOW64: a relative folder is not taken", 10, u"F:\\windows", true, u"cf86", u"F:\\" + x86Tail},
        {"WOW64: an environment reference is not taken", 10, u"F:\\windows", true, u"%CommonProgramFiles(x86)%",
         u"F:\\" + x86Tail},
        {"WOW64: too long to hold the rest", 10, u"C:\\windows", true, u"C:\\" + std::u16string(590, u'x'),
         u"C:\\" + x86Tail},
        {"WOW64: too long for a path at all", 10, u"C:\\windows", true, u"C:\\" + std::u16string(700, u'x'),
         u"C:\\" + x86Tail},
        {"WOW64: nothing recorded, no Windows directory", 0, u"", true, u"", u""},
    };
    for (const Case& c : cases) {
        std::u16string windows = c.windows;
        windows.resize(kSearchBufferUnits, u'\0');
        const CommonFilesFacts facts{c.result, windows.data(), kSearchBufferUnits, c.wow64, c.recorded};
        EXPECT_EQ(Text(CommonCodecsFolderFor(facts)), c.folder) << c.name;
    }
}

TEST(CandidateList, WithoutAnyFolderOnlyTheBareNames) {
    EXPECT_EQ(Paths(BuildCandidateList(CodecFolders{}, u"p.dll", u"l.dll")), (std::vector<std::u16string>{u"p.dll", u"l.dll"}));
}

TEST(CandidateList, OnlyTheCommonFolder) {
    CodecFolders folders;
    folders.common = CodecPath(u"C:\\c\\");
    const CandidateList list = BuildCandidateList(folders, u"p.dll", u"l.dll");
    EXPECT_EQ(Paths(list), (std::vector<std::u16string>{u"C:\\c\\p.dll", u"p.dll", u"C:\\c\\l.dll", u"l.dll"}));
    const CandidateSource sources[] = {CandidateSource::CommonFolder, CandidateSource::BareName,
                                       CandidateSource::CommonFolder, CandidateSource::BareName};
    for (uint32_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].source, sources[i]) << i;
        EXPECT_EQ(list[i].legacyName, i >= 2) << i;
    }
}

// A bare-name candidate is the file name alone, which the loader looks for by itself; every
// other candidate carries its folder's drive or server.
TEST(CandidateName, BareMeansNoFolderPart) {
    CodecFolders folders;
    folders.helix = CodecPath(u"C:\\h\\");
    folders.realNetworks = CodecPath(u"\\\\server\\r/");
    folders.common = CodecPath(u"D:\\c\\");
    const CandidateList list = BuildCandidateList(folders, u"drvc.dll", u"drv43260.dll");
    ASSERT_EQ(list.size(), CandidateList::kMaxCandidates);
    for (const CodecCandidate& candidate : list) {
        const std::u16string path = Text(candidate.path);
        const bool folderPart = path.find_first_of(u"\\/:") != std::u16string::npos;
        EXPECT_EQ(candidate.source == CandidateSource::BareName, !folderPart) << std::string(path.begin(), path.end());
        if (!folderPart) {
            EXPECT_EQ(path, candidate.legacyName ? u"drv43260.dll" : u"drvc.dll");
        }
    }
}

}  // namespace
