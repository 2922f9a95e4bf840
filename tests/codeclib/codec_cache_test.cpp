// SPDX-License-Identifier: LGPL-2.1-or-later
// Sharing of loaded codec libraries: one entry per load through a folder, one shared entry for
// a bare name, unloading with the last user, and clearing at unload without unloading.
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "codeclib/codec_library.h"
#include "codeclib/codec_library_cache.h"
#include "codeclib/codec_library_search.h"
#include "tests/support/codec_paths.h"
#include "tests/support/codec_test_env.h"

namespace {

// Checks the codec library cache from two sides: what its entries record (path, module, use count)
// and whether the loader still has the DLL mapped. The CodecCache tests go through
// LoadCodecLibrary and ReleaseCodecLibrary to the process-wide cache, so each must leave that
// cache empty for the next one. The CacheRecords tests instead build a local CodecLibraryCache and
// hand it modules they loaded themselves, which makes the entry order and the number of loader
// references exactly known.
CodecLibraryEntries Entries() { return TheCodecLibraryCache().Entries(); }

// A private registry root, one scratch folder with a copy under each name, and the same
// names in the test's own folder on request.
class CodecCache : public testing::Test {
protected:
    // The two names get different builds, so a mix-up between them shows as a different module.
    // Only the preferred copy's full path is kept, because that is the file Load is expected to
    // take.
    void PlaceInFolder() {
        folderPreferred_ = folder_.Place(preferred_.c_str(), u"generic_standin_a.dll");
        folder_.Place(legacy_.c_str(), u"generic_standin_b.dll");
        root_.SetFolder(kHelixCodecsKey, folder_.Path());
    }
    void PlaceBare(const std::u16string& name, const char16_t* built = u"generic_standin_a.dll") {
        exeCopies_.push_back(std::make_unique<testenv::ExeFolderCopy>(name, built));
    }
    platform::Module Load() { return LoadCodecLibrary(preferred_.c_str(), legacy_.c_str()); }

    // Runs before the fixture's members are destroyed. A leftover entry would spoil the sizes and
    // front() checks of later tests in the same process.
    void TearDown() override { EXPECT_TRUE(Entries().empty()) << "a test left uses behind"; }

    testenv::PrivateClassesRoot root_;
    testenv::TempFolder folder_;
    // Holds the copies until the fixture is destroyed, after the test has released its loads.
    // Pointers let the vector grow without moving a copy.
    std::vector<std::unique_ptr<testenv::ExeFolderCopy>> exeCopies_;
    // Drawn anew for each test, since the loader can answer a bare name with an already loaded
    // module of that base name.
    const std::u16string preferred_ = testenv::UniqueDllName(u"ccpref");
    const std::u16string legacy_ = testenv::UniqueDllName(u"cclegacy");
    std::u16string folderPreferred_;
};

TEST_F(CodecCache, BareNameLoadsShareOneEntry) {
    PlaceBare(preferred_);
    platform::Module first = Load();
    ASSERT_NE(first, nullptr);
    platform::Module second = Load();
    EXPECT_EQ(second, first);
    ASSERT_EQ(Entries().size(), 1u);
    // The entry records the name as it was asked for, not the file's full path; this is what lets
    // the next lookup by the same name hit.
    EXPECT_EQ(Text(Entries().front().path), preferred_);
    EXPECT_EQ(Entries().front().refCount, 2);

    // Both handles are equal, so it does not matter which is passed first. The count goes 2 to 1
    // and the module stays; the next release takes it to 0, which must both drop the entry and
    // unload the DLL.
    ReleaseCodecLibrary(first);
    EXPECT_TRUE(testenv::IsLoaded(preferred_)) << "unloaded before its last user";
    EXPECT_EQ(Entries().front().refCount, 1);
    ReleaseCodecLibrary(second);
    EXPECT_FALSE(testenv::IsLoaded(preferred_));
    EXPECT_TRUE(Entries().empty());

    // After the last entry went, a load is made afresh, as on an empty cache.
    platform::Module again = Load();
    ASSERT_NE(again, nullptr);
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries().front().refCount, 1);
    ReleaseCodecLibrary(again);
    EXPECT_FALSE(testenv::IsLoaded(preferred_));
}

// A folder load is recorded under its full path, while the lookup compares the bare names passed
// in. The second load therefore misses, searches again and adds an entry, giving two entries of
// count 1 instead of one of count 2.
TEST_F(CodecCache, FolderLoadsMakeAnEntryEach) {
    PlaceInFolder();
    platform::Module first = Load();
    ASSERT_NE(first, nullptr);
    platform::Module second = Load();
    EXPECT_EQ(second, first) << "the loader gives the same handle for the same file";
    ASSERT_EQ(Entries().size(), 2u);
    for (const CodecLibraryEntry& entry : Entries()) {
        EXPECT_EQ(Text(entry.path), folderPreferred_);
        EXPECT_EQ(entry.module, first);
        EXPECT_EQ(entry.refCount, 1);
    }

    // Each entry stands for one loader reference, so this takes the loader's count from 2 to 1 and
    // the file stays mapped.
    ReleaseCodecLibrary(second);
    EXPECT_TRUE(testenv::IsLoaded(folderPreferred_)) << "the second load still holds it";
    EXPECT_EQ(Entries().size(), 1u);
    ReleaseCodecLibrary(first);
    EXPECT_FALSE(testenv::IsLoaded(folderPreferred_));
    EXPECT_TRUE(Entries().empty());
}

TEST_F(CodecCache, BareEntryAnswersWhateverTheRegistryNamesLater) {
    PlaceBare(preferred_);
    platform::Module bare = Load();
    ASSERT_NE(bare, nullptr);
    // Done only once the bare entry is listed. A new search would now find a folder copy to load,
    // so getting the old handle back shows that the lookup answers before the search starts.
    PlaceInFolder();
    EXPECT_EQ(Load(), bare);
    EXPECT_FALSE(testenv::IsLoaded(folderPreferred_));
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries().front().refCount, 2);
    ReleaseCodecLibrary(bare);
    ReleaseCodecLibrary(bare);
    EXPECT_FALSE(testenv::IsLoaded(preferred_));
}

TEST_F(CodecCache, BareLegacyEntryIsSharedToo) {
    // With no file under the preferred name, the search ends at the legacy one. The second load
    // passes the same pair of names and must hit through the second of them.
    PlaceBare(legacy_, u"generic_standin_b.dll");
    platform::Module first = Load();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Load(), first);
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Text(Entries().front().path), legacy_);
    EXPECT_EQ(Entries().front().refCount, 2);
    ReleaseCodecLibrary(first);
    ReleaseCodecLibrary(first);
    EXPECT_FALSE(testenv::IsLoaded(legacy_));
}

TEST_F(CodecCache, LookupIsCaseSensitive) {
    const std::u16string name = testenv::UniqueDllName(u"CaseCodec");
    std::u16string lower = name;
    // Folds ASCII letters only, for example C (67) to c (99); other units stay as they are.
    for (char16_t& unit : lower) unit = (unit >= u'A' && unit <= u'Z') ? char16_t(unit + 32) : unit;
    PlaceBare(name);
    platform::Module first = LoadCodecLibrary(name.c_str(), legacy_.c_str());
    ASSERT_NE(first, nullptr);
    platform::Module second = LoadCodecLibrary(lower.c_str(), legacy_.c_str());
    EXPECT_EQ(second, first) << "one file on a case-blind file system";
    ASSERT_EQ(Entries().size(), 2u) << "a name in other case is no hit";
    EXPECT_EQ(Text(Entries().front().path), name);
    EXPECT_EQ(Text(Entries().back().path), lower);
    // Two entries hold this handle with one loader reference each, so the module must survive the
    // first release.
    ReleaseCodecLibrary(first);
    EXPECT_TRUE(testenv::IsLoaded(name));
    ReleaseCodecLibrary(second);
    EXPECT_FALSE(testenv::IsLoaded(name));
}

TEST_F(CodecCache, ReleasingWhatNoEntryHoldsDoesNothing) {
    PlaceBare(preferred_);
    platform::Module held = Load();
    ASSERT_NE(held, nullptr);
    const std::u16string other = folder_.Place(legacy_.c_str(), u"generic_standin_b.dll");
    // Loaded past the cache, so there is one loader reference and no entry. A single wrong unload
    // would unmap the file at once and show in the check below.
    platform::Module unrelated = platform::LoadLibraryFullPath(other.c_str());
    ASSERT_NE(unrelated, nullptr);

    ReleaseCodecLibrary(nullptr);
    ReleaseCodecLibrary(unrelated);
    EXPECT_TRUE(testenv::IsLoaded(other)) << "FreeLibrary was called for a module no entry holds";
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries().front().refCount, 1);

    platform::UnloadModule(unrelated);
    ReleaseCodecLibrary(held);
}

TEST_F(CodecCache, ClearingFreesNoLibrary) {
    PlaceInFolder();
    const std::u16string bareName = testenv::UniqueDllName(u"ccbare");
    PlaceBare(bareName, u"generic_standin_b.dll");
    platform::Module folderLoad = Load();
    ASSERT_NE(folderLoad, nullptr);
    // The registered folder has no file of this name, so the search goes on to the copy beside the
    // executable and records a bare-name entry next to the full-path one.
    platform::Module bareLoad = LoadCodecLibrary(bareName.c_str(), u"none.dll");
    ASSERT_NE(bareLoad, nullptr);
    ASSERT_EQ(Entries().size(), 2u);

    ClearCodecLibraryCache();
    EXPECT_TRUE(Entries().empty());
    EXPECT_TRUE(testenv::IsLoaded(folderPreferred_));
    EXPECT_TRUE(testenv::IsLoaded(bareName));
    // The entries are gone, so their uses cannot be given back any more.
    ReleaseCodecLibrary(folderLoad);
    ReleaseCodecLibrary(bareLoad);
    EXPECT_TRUE(testenv::IsLoaded(folderPreferred_));
    EXPECT_TRUE(testenv::IsLoaded(bareName));

    // Clearing left one loader reference on each module, so one direct unload apiece is enough to
    // unmap them.
    platform::UnloadModule(folderLoad);
    platform::UnloadModule(bareLoad);
    EXPECT_FALSE(testenv::IsLoaded(folderPreferred_));
    EXPECT_FALSE(testenv::IsLoaded(bareName));
}

TEST_F(CodecCache, UseGivesItsModuleBackOnce) {
    PlaceBare(preferred_);
    {
        CodecLibraryUse use(Load());
        ASSERT_TRUE(use);
        // Only the new owner may release at the end of the scope. The emptied source is checked
        // directly, because a second release, coming after the entry is gone, would do nothing and
        // pass unnoticed.
        CodecLibraryUse moved(std::move(use));
        EXPECT_FALSE(use);
        EXPECT_EQ(Entries().front().refCount, 1);
        CodecLibraryUse none;
    }
    EXPECT_FALSE(testenv::IsLoaded(preferred_));
}

// Hosts may create and destroy decoders on several threads; the counts must still balance.
TEST_F(CodecCache, ConcurrentLoadsAndReleasesBalance) {
    PlaceInFolder();
    const std::u16string sharedName = testenv::UniqueDllName(u"ccshared");
    PlaceBare(sharedName);
    // One use held throughout keeps the bare-name entry listed, so its count is raced hard.
    platform::Module held = LoadCodecLibrary(sharedName.c_str(), u"none.dll");
    ASSERT_NE(held, nullptr);

    std::atomic<int> failures{0};
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 16; ++t) {
        // The counter t is captured by value because the loop changes it; the rest is captured by
        // reference and stays valid until the joins below.
        threads.emplace_back([&, t] {
            while (!go.load()) std::this_thread::yield();
            // Half the threads load through the folder (an entry per load), half share the entry.
            const bool folder = t % 2 == 0;
            // A folder round does a full search and a real load, while a shared round only hits
            // the held entry, so the latter can run far more often: 8 threads make 2,400 folder
            // loads and 8 make 800,000 shared ones.
            const int rounds = folder ? 300 : 100000;
            for (int i = 0; i < rounds; ++i) {
                platform::Module module = folder ? Load() : LoadCodecLibrary(sharedName.c_str(), u"none.dll");
                if (module == nullptr) {
                    // Counted here and checked after the joins; a failed load gave no use, so
                    // there is nothing to release.
                    ++failures;
                    continue;
                }
                ReleaseCodecLibrary(module);
            }
        });
    }
    // Opens the gate after all threads exist, so that early ones do not finish before late ones
    // start.
    go = true;
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(failures.load(), 0);
    ASSERT_EQ(Entries().size(), 1u);
    EXPECT_EQ(Entries().front().refCount, 1);
    EXPECT_FALSE(testenv::IsLoaded(folderPreferred_));
    ReleaseCodecLibrary(held);
    EXPECT_FALSE(testenv::IsLoaded(sharedName));
}

// The cache on its own, with real modules: which entry a lookup takes, and what the exit
// handler (the destructor) does.
class CacheRecords : public testing::Test {
protected:
    void SetUp() override {
        first_ = folder_.Place(u"first.dll", u"generic_standin_a.dll");
        second_ = folder_.Place(u"second.dll", u"generic_standin_b.dll");
        a_ = platform::LoadLibraryFullPath(first_.c_str());
        b_ = platform::LoadLibraryFullPath(second_.c_str());
        ASSERT_NE(a_, nullptr);
        ASSERT_NE(b_, nullptr);
    }
    void TearDown() override {
        // Gives back the fixture's own loader reference. A test whose cache has already released
        // it must set the pointer to null first.
        if (a_ != nullptr) platform::UnloadModule(a_);
        if (b_ != nullptr) platform::UnloadModule(b_);
    }

    testenv::TempFolder folder_;
    std::u16string first_, second_;
    platform::Module a_ = nullptr;
    platform::Module b_ = nullptr;
};

TEST_F(CacheRecords, FirstEntryEqualToEitherNameAnswers) {
    CodecLibraryCache cache;
    ASSERT_TRUE(cache.Add(CodecPath(u"legacy.dll"), a_));
    ASSERT_TRUE(cache.Add(CodecPath(u"preferred.dll"), b_));
    // The oldest entry equal to either name wins, even when a later one has the preferred name.
    EXPECT_EQ(cache.Find(u"preferred.dll", u"legacy.dll"), a_);
    // A hit counts as a use, so the entry that answered goes from 1 to 2 and the later one stays
    // at 1.
    EXPECT_EQ(cache.Entries().front().refCount, 2);
    EXPECT_EQ(cache.Entries().back().refCount, 1);
    EXPECT_EQ(cache.Find(u"preferred.dll", u"other.dll"), b_);
    EXPECT_EQ(cache.Entries().back().refCount, 2);
    // Forgets the entries without unloading, which leaves both loader references for TearDown.
    cache.Clear();
}

TEST_F(CacheRecords, LookupComparesWholePathsExactly) {
    CodecLibraryCache cache;
    ASSERT_TRUE(cache.Add(CodecPath(first_), a_));
    ASSERT_TRUE(cache.Add(CodecPath(u"Preferred.dll"), b_));
    EXPECT_EQ(cache.Find(u"first.dll", u"none.dll"), nullptr) << "no folder is stripped";
    EXPECT_EQ(cache.Find(u"preferred.dll", u"none.dll"), nullptr) << "no case is folded";
    // One name is a unit short and the other has a space too many, so a comparison by prefix in
    // either direction would wrongly hit.
    EXPECT_EQ(cache.Find(u"Preferred.dl", u"Preferred.dll "), nullptr);
    for (const CodecLibraryEntry& entry : cache.Entries()) EXPECT_EQ(entry.refCount, 1);
    cache.Clear();
}

TEST_F(CacheRecords, ReleaseTakesTheFirstEntryOfTheModule) {
    CodecLibraryCache cache;
    platform::Module again = platform::LoadLibraryFullPath(first_.c_str());  // a second load of a_
    ASSERT_EQ(again, a_);
    // The two paths are mere labels that tell the entries apart; both entries hold the same
    // module, loaded twice.
    ASSERT_TRUE(cache.Add(CodecPath(u"one\\first.dll"), a_));
    ASSERT_TRUE(cache.Add(CodecPath(u"two\\first.dll"), a_));
    cache.Release(a_);
    ASSERT_EQ(cache.Entries().size(), 1u);
    EXPECT_EQ(Text(cache.Entries().front().path), u"two\\first.dll");
    EXPECT_TRUE(testenv::IsLoaded(first_));
    cache.Release(a_);
    EXPECT_TRUE(cache.Entries().empty());
    EXPECT_FALSE(testenv::IsLoaded(first_)) << "each entry frees its own load";
    a_ = nullptr;
}

// Two threads that search for the same library at once both load it; the one that records its
// load second finds the other's bare-name entry, counts its use there and gives its own load back.
TEST_F(CacheRecords, ASecondLoadOfASharedLibraryJoinsTheEntryAndIsGivenBack) {
    CodecLibraryCache cache;
    platform::LockWord lock{};
    platform::Module again = platform::LoadLibraryFullPath(first_.c_str());
    ASSERT_EQ(again, a_);
    ASSERT_TRUE(cache.Add(CodecPath(u"first.dll"), a_));
    // Plays the slower thread: its load, again, is the module's second reference. The entry goes
    // from 1 use to 2, while the loader's count drops from 2 back to 1.
    EXPECT_EQ(KeepLoadedLibrary(cache, lock, CodecPath(u"first.dll"), again, u"first.dll", u"none.dll"), a_);
    ASSERT_EQ(cache.Entries().size(), 1u);
    EXPECT_EQ(cache.Entries().front().refCount, 2);
    cache.Release(a_);
    EXPECT_TRUE(testenv::IsLoaded(first_));
    cache.Release(a_);
    EXPECT_FALSE(testenv::IsLoaded(first_)) << "the second load was not given back";
    a_ = nullptr;
}

TEST_F(CacheRecords, DestructionFreesNoLibrary) {
    {
        CodecLibraryCache cache;
        ASSERT_TRUE(cache.Add(CodecPath(first_), a_));
        ASSERT_TRUE(cache.Add(CodecPath(u"second.dll"), b_));
        // Raises this entry to 2 uses, so destruction is tried on both a singly and a multiply
        // used entry.
        cache.Find(u"second.dll", u"none.dll");
    }
    EXPECT_TRUE(testenv::IsLoaded(first_));
    EXPECT_TRUE(testenv::IsLoaded(second_));
}

}  // namespace
