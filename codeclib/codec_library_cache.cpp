// SPDX-License-Identifier: LGPL-2.1-or-later
#include "codeclib/codec_library_cache.h"

#include <utility>

#include "codeclib/codec_library.h"
#include "common/make_owned.h"

namespace {

// Both live from the loading of the library to its unloading and need no code to start: the
// lock is all zero, and the cache's destructor is the exit handler that empties it.
platform::LockWord cacheLock{};
CodecLibraryCache processCache;

}  // namespace

platform::Module CodecLibraryCache::Find(const char16_t* preferredName, const char16_t* legacyName) {
    const std::u16string_view preferred = TextOf(preferredName);
    const std::u16string_view legacy = TextOf(legacyName);
    for (CodecLibraryEntry* entry = head_; entry != nullptr; entry = entry->next) {
        if (entry->path == legacy || entry->path == preferred) {
            ++entry->refCount;
            return entry->module;
        }
    }
    return nullptr;
}

CodecLibraryEntry* CodecLibraryCache::FreeSlot() {
    for (Block* block = blocks_.get(); block != nullptr; block = block->next.get()) {
        for (CodecLibraryEntry& slot : block->slots) {
            if (!slot.inUse) return &slot;
        }
    }
    std::unique_ptr<Block> block = MakeOwned<Block>();
    if (!block) return nullptr;
    block->next = std::move(blocks_);
    blocks_ = std::move(block);
    return &blocks_->slots[0];
}

bool CodecLibraryCache::Add(const CodecPath& path, platform::Module module) {
    CodecLibraryEntry* entry = FreeSlot();
    if (entry == nullptr) return false;
    entry->path = path;
    entry->module = module;
    entry->refCount = 1;
    entry->inUse = true;
    entry->previous = tail_;
    entry->next = nullptr;
    (tail_ != nullptr ? tail_->next : head_) = entry;
    tail_ = entry;
    ++count_;
    return true;
}

void CodecLibraryCache::Unlink(CodecLibraryEntry* entry) {
    (entry->previous != nullptr ? entry->previous->next : head_) = entry->next;
    (entry->next != nullptr ? entry->next->previous : tail_) = entry->previous;
    entry->path.Clear();
    entry->module = nullptr;
    entry->previous = entry->next = nullptr;
    entry->inUse = false;
    --count_;
}

platform::Module CodecLibraryCache::Drop(platform::Module module) {
    if (module == nullptr) return nullptr;
    for (CodecLibraryEntry* entry = head_; entry != nullptr; entry = entry->next) {
        if (entry->module != module) continue;
        if (--entry->refCount > 0) return nullptr;
        Unlink(entry);
        if (count_ == 0) Clear();
        return module;
    }
    return nullptr;
}

void CodecLibraryCache::Release(platform::Module module) {
    if (platform::Module last = Drop(module)) platform::UnloadModule(last);
}

void CodecLibraryCache::Clear() {
    // One block at a time: the next is taken out of each before it goes, so no chain of
    // destructors runs.
    while (blocks_) blocks_ = std::move(blocks_->next);
    head_ = tail_ = nullptr;
    count_ = 0;
}

platform::Module KeepLoadedLibrary(CodecLibraryCache& cache, platform::LockWord& lock, const CodecPath& path,
                                   platform::Module module, const char16_t* preferredName,
                                   const char16_t* legacyName) {
    platform::Module kept = nullptr;
    bool added = false;
    {
        platform::ScopedLock held(lock);
        kept = cache.Find(preferredName, legacyName);
        if (kept == nullptr && cache.Add(path, module)) {
            kept = module;
            added = true;
        }
    }
    // A load no entry holds could never be given back. (A shared entry may hold this very
    // module: the loader counted this load once more, and that count goes here.)
    if (!added) platform::UnloadModule(module);
    return kept;
}

CodecLibraryCache& TheCodecLibraryCache() { return processCache; }

platform::LockWord& CodecLibraryCacheLock() { return cacheLock; }

platform::Module FindCodecLibrary(const char16_t* preferredName, const char16_t* legacyName) {
    platform::ScopedLock lock(cacheLock);
    return processCache.Find(preferredName, legacyName);
}

void ReleaseCodecLibrary(platform::Module module) {
    platform::Module last = nullptr;
    {
        platform::ScopedLock lock(cacheLock);
        last = processCache.Drop(module);
    }
    if (last != nullptr) platform::UnloadModule(last);
}

void ClearCodecLibraryCache() {
    platform::ScopedLock lock(cacheLock);
    processCache.Clear();
}
