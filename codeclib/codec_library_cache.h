// SPDX-License-Identifier: LGPL-2.1-or-later
// Process-wide record of every codec library the search loaded, with the number of decoders
// that use each load, so that a library goes with its last user.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "codeclib/codec_path.h"
#include "codeclib/platform.h"

struct CodecLibraryEntry {
    CodecPath path;  // the candidate text that loaded: folder and name, or a bare name
    platform::Module module = nullptr;
    int32_t refCount = 1;

    CodecLibraryEntry* previous = nullptr;  // links in the order of insertion
    CodecLibraryEntry* next = nullptr;
    bool inUse = false;  // the slot of its block holds a listed entry
};

// The entries in insertion order, oldest first; read-only.
class CodecLibraryEntries {
public:
    class Iterator {
    public:
        explicit Iterator(const CodecLibraryEntry* entry) : entry_(entry) {}
        const CodecLibraryEntry& operator*() const { return *entry_; }
        const CodecLibraryEntry* operator->() const { return entry_; }
        Iterator& operator++() {
            entry_ = entry_->next;
            return *this;
        }
        bool operator!=(const Iterator& other) const { return entry_ != other.entry_; }
        bool operator==(const Iterator& other) const { return entry_ == other.entry_; }

    private:
        const CodecLibraryEntry* entry_;
    };

    CodecLibraryEntries(const CodecLibraryEntry* head, const CodecLibraryEntry* tail, size_t count)
        : head_(head), tail_(tail), count_(count) {}
    Iterator begin() const { return Iterator(head_); }
    Iterator end() const { return Iterator(nullptr); }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const CodecLibraryEntry& front() const { return *head_; }
    const CodecLibraryEntry& back() const { return *tail_; }

private:
    const CodecLibraryEntry* head_;
    const CodecLibraryEntry* tail_;
    size_t count_;
};

// A doubly linked list of entries in the order of insertion. Entries live in blocks of ten that
// are reused and never move while listed (the links point at them); when the last entry goes,
// every block is given back. None of these operations locks.
class CodecLibraryCache {
public:
    static constexpr uint32_t kEntriesPerBlock = 10;

    constexpr CodecLibraryCache() = default;
    // Runs at unload: the entries go, their libraries stay loaded.
    ~CodecLibraryCache() { Clear(); }
    CodecLibraryCache(const CodecLibraryCache&) = delete;
    CodecLibraryCache& operator=(const CodecLibraryCache&) = delete;

    // The first entry whose path equals either name exactly (legacy compared first); counts a use.
    platform::Module Find(const char16_t* preferredName, const char16_t* legacyName);
    // Appends {path, module, 1}; false when no storage for it could be had (nothing changes then).
    [[nodiscard]] bool Add(const CodecPath& path, platform::Module module);
    // Gives back one use of the first entry holding the module. When that was the entry's last
    // use the entry goes and the module is given: its load is the caller's to undo, outside any
    // lock. Otherwise null.
    platform::Module Drop(platform::Module module);
    // Drop, and the load undone at once.
    void Release(platform::Module module);
    // Forgets every entry without freeing any library.
    void Clear();

    CodecLibraryEntries Entries() const { return CodecLibraryEntries(head_, tail_, count_); }

private:
    struct Block {
        std::unique_ptr<Block> next;
        CodecLibraryEntry slots[kEntriesPerBlock];
    };
    CodecLibraryEntry* FreeSlot();
    void Unlink(CodecLibraryEntry* entry);

    std::unique_ptr<Block> blocks_;  // the newest first, each owning the next
    CodecLibraryEntry* head_ = nullptr;  // oldest
    CodecLibraryEntry* tail_ = nullptr;
    size_t count_ = 0;
};

// The one cache of the process. TheCodecLibraryCache() takes no lock: whoever uses it holds
// CodecLibraryCacheLock() (the search hands both to KeepLoadedLibrary, which does) or knows no
// other thread is using the cache. The functions below each hold that lock only while they read
// or change the cache: the loader is never called under it, since the loader runs libraries'
// DllMain under a lock of its own, and a DllMain may create or release decoders.
CodecLibraryCache& TheCodecLibraryCache();
platform::Module FindCodecLibrary(const char16_t* preferredName, const char16_t* legacyName);
void ClearCodecLibraryCache();

// Records a load the search made without the lock (the lock is taken for the cache's part only).
// When an entry answering either name was made in the meantime (another thread found the same
// library by its bare name), that entry counts the use and this load is undone, as if the search
// had come after it. When no entry can be stored the load is undone and none is given: nothing
// stays loaded that no entry holds. Otherwise the module.
platform::Module KeepLoadedLibrary(CodecLibraryCache& cache, platform::LockWord& lock, const CodecPath& path,
                                   platform::Module module, const char16_t* preferredName,
                                   const char16_t* legacyName);

// The process cache's lock, for the search's KeepLoadedLibrary.
platform::LockWord& CodecLibraryCacheLock();
