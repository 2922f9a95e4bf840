// When the cache cannot store the entry for a fresh load, the load is undone and no module is
// given: otherwise the library would stay loaded with nothing left to give it back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "codeclib/codec_library.h"
#include "codeclib/codec_library_cache.h"
#include "codeclib/codec_library_search.h"
#include "tests/support/codec_paths.h"
#include "tests/support/codec_test_env.h"

namespace {
thread_local bool failAllocations = false;
}  // namespace

// Every allocation of this program goes through here; while failAllocations is set on a
// thread, that thread's allocations fail.
void* operator new(std::size_t size) {
    if (failAllocations) throw std::bad_alloc();
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}
void operator delete(void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }

// The plug-in allocates with the nothrow forms; they must come here too (the sanitizers'
// runtime has nothrow forms of its own that would not).
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (failAllocations) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    if (failAllocations) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }

namespace {

class FailingAllocations {
public:
    FailingAllocations() { failAllocations = true; }
    ~FailingAllocations() { failAllocations = false; }
};

TEST(EntryAllocation, FailureUndoesTheLoadAndGivesNone) {
    testenv::TempFolder folder;
    const std::u16string path = folder.Place(u"fresh.dll", u"generic_standin_a.dll");
    platform::Module module = platform::LoadLibraryFullPath(path.c_str());
    ASSERT_NE(module, nullptr);

    CodecLibraryCache cache;
    platform::Module kept = nullptr;
    {
        FailingAllocations failing;
        kept = KeepLoadedLibrary(cache, CodecPath(path), module);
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
    EXPECT_EQ(KeepLoadedLibrary(cache, CodecPath(path), module), module);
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
        FailingAllocations failing;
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
