// SPDX-License-Identifier: LGPL-2.1-or-later
// Bare file names load from the test program's own folder and the system folders, never from
// the current directory, where a file planted next to a media file would otherwise be run.
#include <gtest/gtest.h>

#include <string>

#include "codeclib/codec_library.h"
#include "codeclib/codec_library_cache.h"
#include "codeclib/codec_library_search.h"
#include "tests/support/codec_paths.h"
#include "tests/support/codec_test_env.h"

namespace {

class BareName : public testing::Test {
protected:
    testenv::PrivateClassesRoot root_;  // no codec folders in the registry
    testenv::TempFolder planted_;
    const std::u16string preferred_ = testenv::UniqueDllName(u"bnpref");
    const std::u16string legacy_ = testenv::UniqueDllName(u"bnlegacy");
};

TEST_F(BareName, CurrentDirectoryIsNotSearched) {
    planted_.Place(preferred_.c_str(), u"generic_standin_a.dll");
    planted_.Place(legacy_.c_str(), u"generic_standin_b.dll");
    testenv::CurrentDirectoryScope inPlanted(planted_.Path());

    EXPECT_EQ(LoadCodecLibrary(preferred_.c_str(), legacy_.c_str()), nullptr);
    EXPECT_TRUE(TheCodecLibraryCache().Entries().empty());
    EXPECT_FALSE(testenv::IsLoaded(preferred_));
    EXPECT_FALSE(testenv::IsLoaded(legacy_));

    // The plain loader would have taken the planted file, so the search really is the safe one.
    platform::Module plain = testenv::LoadWithPlainSearch(preferred_);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(testenv::ModulePath(plain), planted_.Path() + preferred_);
    platform::UnloadModule(plain);
}

TEST_F(BareName, ProgramFolderIsSearched) {
    testenv::ExeFolderCopy copy(legacy_, u"generic_standin_b.dll");
    planted_.Place(legacy_.c_str(), u"generic_standin_a.dll");
    testenv::CurrentDirectoryScope inPlanted(planted_.Path());

    platform::Module module = LoadCodecLibrary(preferred_.c_str(), legacy_.c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(testenv::ModulePath(module), copy.Path());
    ASSERT_EQ(TheCodecLibraryCache().Entries().size(), 1u);
    EXPECT_EQ(Text(TheCodecLibraryCache().Entries().front().path), legacy_);
    ReleaseCodecLibrary(module);
    EXPECT_FALSE(testenv::IsLoaded(copy.Path()));
}

TEST_F(BareName, FullPathCandidatesLoadFromTheirPath) {
    const std::u16string path = planted_.Place(preferred_.c_str(), u"generic_standin_a.dll");
    platform::Module module = LoadCandidate(FullPathCandidate(path));
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(testenv::ModulePath(module), path);
    platform::UnloadModule(module);
}

}  // namespace
