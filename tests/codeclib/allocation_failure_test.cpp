// When the cache cannot store the entry for a fresh load, the load is undone and no module is
// given: otherwise the library would stay loaded with nothing left to give it back.
#include <gtest/gtest.h>

#include <string>

#include "codeclib/codec_library.h"
#include "codeclib/codec_library_cache.h"
#include "codeclib/codec_library_search.h"
#include "tests/support/allocation_hook.h"
#include "tests/support/codec_paths.h"
#include "tests/support/codec_test_env.h"

namespace {

TEST(EntryAllocation, FailureUndoesTheLoadAndGivesNone) {
    testenv::TempFolder folder;
    const std::u16string path = folder.Place(u"fresh.dll", u"generic_standin_a.dll");
    platform::Module module = platform::LoadLibraryFullPath(path.c_str());
    ASSERT_NE(module, nullptr);

    CodecLibraryCache cache;
    platform::LockWord lock{};
    platform::Module kept = nullptr;
    {
        const testalloc::Window failing = testalloc::Window::RefusingAll();
        kept = KeepLoadedLibrary(cache, lock, CodecPath(path), module, u"fresh.dll", u"none.dll");
    }
    EXPECT_EQ(kept, nullptr);
    EXPECT_TRUE(cache.Entries().empty());
    EXPECT_FALSE(testenv::IsLoaded(path)) << "a load no entry holds stayed";
}

TEST(EntryAllocation, StoredLoadIsKept) {
    testenv::TempFolder folder;
    const std::u16string path = folder.Place(u"fresh.dll", u"generic_standin_a.dll");
    platform::Module module = platform::LoadLibraryFullPath(path.c_str());
    ASSERT_NE(module, nullptr);

    CodecLibraryCache cache;
    platform::LockWord lock{};
    EXPECT_EQ(KeepLoadedLibrary(cache, lock, CodecPath(path), module, u"fresh.dll", u"none.dll"), module);
    ASSERT_EQ(cache.Entries().size(), 1u);
    EXPECT_EQ(Text(cache.Entries().front().path), path);
    EXPECT_EQ(cache.Entries().front().refCount, 1);
    cache.Release(module);
    EXPECT_FALSE(testenv::IsLoaded(path));
}

// With no memory at all the search needs none until it stores the entry of the load it made;
// then it undoes that load and leaves nothing behind.
TEST(EntryAllocation, SearchWithoutMemoryGivesNone) {
    testenv::PrivateClassesRoot root;
    const std::u16string name = testenv::UniqueDllName(u"nomem");
    testenv::ExeFolderCopy copy(name, u"generic_standin_a.dll");
    platform::Module module = nullptr;
    {
        const testalloc::Window failing = testalloc::Window::RefusingAll();
        module = LoadCodecLibrary(name.c_str(), u"none.dll");
    }
    EXPECT_EQ(module, nullptr);
    EXPECT_FALSE(testenv::IsLoaded(name));
    EXPECT_TRUE(TheCodecLibraryCache().Entries().empty());

    module = LoadCodecLibrary(name.c_str(), u"none.dll");
    ASSERT_NE(module, nullptr);
    ReleaseCodecLibrary(module);
    EXPECT_FALSE(testenv::IsLoaded(name));
}

}  // namespace
