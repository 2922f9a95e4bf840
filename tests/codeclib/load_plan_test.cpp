// SPDX-License-Identifier: LGPL-2.1-or-later
// How each candidate is handed to the loader, on loaders with and without the safe search
// flags. The older loaders' branch cannot run under Wine, so it is checked here as a table.
#include <gtest/gtest.h>

#include <string>

#include "codeclib/load_plan.h"

namespace {

TEST(LoadPlan, EveryCandidateKindOnEveryLoader) {
    constexpr uint32_t kDllFolderAndDefaults = kLoadLibrarySearchDllLoadDir | kLoadLibrarySearchDefaultDirs;
    const struct {
        bool bare;
        bool flagsSupported;
        uint32_t count;
        LoadAttempt first, second;
    } cases[] = {
        {false, true, 1, {LoadFolder::AsGiven, kDllFolderAndDefaults}, {}},
        {true, true, 1, {LoadFolder::AsGiven, kLoadLibrarySearchDefaultDirs}, {}},
        {false, false, 1, {LoadFolder::AsGiven, kLoadWithAlteredSearchPath}, {}},
        {true, false, 2, {LoadFolder::ApplicationFolder, kLoadWithAlteredSearchPath},
         {LoadFolder::SystemFolder, kLoadWithAlteredSearchPath}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "bare " << c.bare << ", flags supported " << c.flagsSupported);
        const LoadPlan plan = PlanLibraryLoad(c.bare, c.flagsSupported);
        ASSERT_EQ(plan.count, c.count);
        EXPECT_EQ(plan.attempts[0].folder, c.first.folder);
        EXPECT_EQ(plan.attempts[0].flags, c.first.flags);
        if (c.count == 2) {
            EXPECT_EQ(plan.attempts[1].folder, c.second.folder);
            EXPECT_EQ(plan.attempts[1].flags, c.second.flags);
        }
    }
}

// The paths the older loaders' branch hands over for a bare name, from what the loader reports
// of the executable and of the system folder. Capacity 16 units, so the limits are reachable.
TEST(LoadPlan, KnownFolderPaths) {
    constexpr uint32_t kCapacity = 16;
    constexpr uint32_t kTextLength = ~0u;  // the reported length is that of the text
    const LoadFolder app = LoadFolder::ApplicationFolder;
    const LoadFolder sys = LoadFolder::SystemFolder;
    const struct {
        const char* name;
        LoadFolder folder;
        std::u16string reported;
        uint32_t reportedLength;
        const char16_t* bareName;
        std::u16string expected;  // empty: no attempt
    } cases[] = {
        {"ExecutableNameCutOff", app, u"C:\\a\\h.exe", kTextLength, u"COOK.dll", u"C:\\a\\COOK.dll"},
        {"ForwardSlashEndsTheFolder", app, u"C:/a/b/h.exe", kTextLength, u"x.dll", u"C:/a/b/x.dll"},
        {"ExecutableWithoutFolder", app, u"host.exe", kTextLength, u"x.dll", u""},
        {"ExecutablePathNotHad", app, u"", 0, u"x.dll", u""},
        {"ExecutablePathCutShort", app, u"C:\\abcdefghijklm", kCapacity, u"x.dll", u""},
        {"ApplicationPathJustFits", app, u"C:\\a\\h.exe", kTextLength, u"abcdefghij", u"C:\\a\\abcdefghij"},
        {"ApplicationPathOneTooLong", app, u"C:\\a\\h.exe", kTextLength, u"abcdefghijk", u""},
        {"SystemFolderGetsSeparator", sys, u"C:\\win\\s", kTextLength, u"x.dll", u"C:\\win\\s\\x.dll"},
        {"SystemRootKeepsItsSeparator", sys, u"C:\\", kTextLength, u"x.dll", u"C:\\x.dll"},
        {"SystemFolderNotHad", sys, u"", 0, u"x.dll", u""},
        {"SystemFolderTooLongForTheBuffer", sys, u"", 40, u"x.dll", u""},
        {"NoRoomForTheSeparator", sys, u"C:\\abcdefghijkl", kTextLength, u"x", u""},
        {"SystemPathJustFits", sys, u"C:\\s", kTextLength, u"abcdefghij", u"C:\\s\\abcdefghij"},
        {"SystemPathOneTooLong", sys, u"C:\\s", kTextLength, u"abcdefghijk", u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        char16_t path[kCapacity + 1];
        std::u16string(kCapacity + 1, u'#').copy(path, kCapacity + 1);
        c.reported.copy(path, c.reported.size());
        const uint32_t length = c.reportedLength == kTextLength ? uint32_t(c.reported.size()) : c.reportedLength;
        const bool made = CompleteKnownFolderPath(c.folder, length, c.bareName, path, kCapacity);
        EXPECT_EQ(made, !c.expected.empty());
        if (made) {
            EXPECT_EQ(std::u16string(path), c.expected);
        }
        EXPECT_EQ(path[kCapacity], u'#') << "written past the capacity";
    }
}

}  // namespace
