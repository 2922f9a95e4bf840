// How each candidate is handed to the loader, on loaders with and without the safe search
// flags. The older loaders' branch cannot run under Wine, so it is checked here as a table.
#include <gtest/gtest.h>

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
        // A bare name never reaches the loader as it stands: its plain search would include the
        // current directory and PATH.
        for (uint32_t i = 0; i < plan.count; ++i) {
            EXPECT_FALSE(c.bare && plan.attempts[i].folder == LoadFolder::AsGiven &&
                         (plan.attempts[i].flags & kLoadLibrarySearchDefaultDirs) == 0);
        }
    }
}

}  // namespace
