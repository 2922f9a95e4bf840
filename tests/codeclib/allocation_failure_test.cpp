// SPDX-License-Identifier: LGPL-2.1-or-later
// When the cache cannot store the entry for a fresh load, the load is undone and no module is
// given: otherwise the library would stay loaded with nothing left to give it back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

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

// The entries' storage: one allocation per block of entries, a freed slot taken again before
// anything is allocated, every block given back with the last entry, and a refused block
// leaving the list as it was. The modules are stand-in values: the cache never calls the loader.
TEST(EntryAllocation, BlocksAreReusedAndGivenBackWithTheLastEntry) {
    constexpr uint32_t kPerBlock = CodecLibraryCache::kEntriesPerBlock;
    constexpr uint32_t kEntries = 2 * kPerBlock + 5;
    std::vector<CodecPath> paths;
    std::vector<std::u16string> texts;
    for (uint32_t i = 0; i <= kEntries; ++i) {
        texts.push_back(u"entry" + std::u16string(1, char16_t(u'a' + i)) + u".dll");
        paths.emplace_back(texts.back().c_str());
    }
    const auto moduleOf = [](uint32_t i) { return reinterpret_cast<platform::Module>(uintptr_t(0x10000 + 16 * i)); };
    const auto listed = [&](const CodecLibraryCache& cache) {
        std::vector<std::u16string> names;
        for (const CodecLibraryEntry& entry : cache.Entries()) names.push_back(Text(entry.path));
        return names;
    };

    CodecLibraryCache cache;
    testalloc::Window adding;
    bool allAdded = true;
    for (uint32_t i = 0; i < kEntries; ++i) allAdded = cache.Add(paths[i], moduleOf(i)) && allAdded;
    adding.Close();
    ASSERT_TRUE(allAdded);
    EXPECT_EQ(adding.Count(), 3u) << "one allocation per block of " << kPerBlock;
    std::vector<std::u16string> expected(texts.begin(), texts.begin() + kEntries);
    EXPECT_EQ(listed(cache), expected) << "insertion order across blocks";

    // A slot freed in the first block is taken by the next entry, which is still listed last.
    EXPECT_EQ(cache.Drop(moduleOf(3)), moduleOf(3));
    testalloc::Window reusing;
    const bool reused = cache.Add(paths[kEntries], moduleOf(kEntries));
    reusing.Close();
    ASSERT_TRUE(reused);
    EXPECT_EQ(reusing.Count(), 0u);
    expected.erase(expected.begin() + 3);
    expected.push_back(texts[kEntries]);
    EXPECT_EQ(listed(cache), expected);
    EXPECT_EQ(cache.Find(texts[kEntries].c_str(), u"none.dll"), moduleOf(kEntries));
    EXPECT_EQ(cache.Drop(moduleOf(kEntries)), nullptr) << "the use Find counted remains";

    // With the last entry every block goes: the next entry needs a block of its own again.
    for (uint32_t i = 0; i <= kEntries; ++i) cache.Drop(moduleOf(i));
    ASSERT_TRUE(cache.Entries().empty());
    testalloc::Window afresh;
    const bool addedAfresh = cache.Add(paths[0], moduleOf(0));
    afresh.Close();
    ASSERT_TRUE(addedAfresh);
    EXPECT_EQ(afresh.Count(), 1u) << "blocks were kept after the last entry went";

    // A full block and no memory for the next: nothing changes, and the entry can be added later.
    for (uint32_t i = 1; i < kPerBlock; ++i) ASSERT_TRUE(cache.Add(paths[i], moduleOf(i)));
    bool refusedAdded = true;
    {
        const testalloc::Window failing = testalloc::Window::RefusingAll();
        refusedAdded = cache.Add(paths[kPerBlock], moduleOf(kPerBlock));
    }
    EXPECT_FALSE(refusedAdded);
    expected.assign(texts.begin(), texts.begin() + kPerBlock);
    EXPECT_EQ(listed(cache), expected);
    EXPECT_EQ(cache.Entries().back().module, moduleOf(kPerBlock - 1));
    ASSERT_TRUE(cache.Add(paths[kPerBlock], moduleOf(kPerBlock)));
    EXPECT_EQ(cache.Entries().size(), kPerBlock + 1u);
    cache.Clear();
}

}  // namespace
