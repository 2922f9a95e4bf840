// Process-wide record of every codec library the search loaded, with the number of decoders
// that use each load, so that a library goes with its last user.
#pragma once

#include <cstdint>
#include <list>
#include <string>

#include "codeclib/platform.h"

struct CodecLibraryEntry {
    std::u16string path;  // the candidate text that loaded: folder and name, or a bare name
    platform::Module module = nullptr;
    int32_t refCount = 1;
};

class CodecLibraryCache {
public:
    CodecLibraryCache() = default;
    // Runs at unload: entries go, their libraries stay loaded.
    ~CodecLibraryCache() { Clear(); }
    CodecLibraryCache(const CodecLibraryCache&) = delete;
    CodecLibraryCache& operator=(const CodecLibraryCache&) = delete;

    // First entry whose path equals either name exactly (legacy compared first); counts a use.
    platform::Module Find(const char16_t* preferredName, const char16_t* legacyName);
    // Appends {path, module, 1}; throws std::bad_alloc when it cannot.
    void Add(const std::u16string& path, platform::Module module);
    // Gives back one use of the first entry holding the module; frees the load at zero.
    void Release(platform::Module module);
    // Forgets every entry without freeing any library.
    void Clear() { entries_.clear(); }

    const std::list<CodecLibraryEntry>& Entries() const { return entries_; }

private:
    std::list<CodecLibraryEntry> entries_;  // oldest at the head
};

// The one cache of the process and the operations on it. Each takes the cache's lock, which
// LoadCodecLibrary also holds across its lookup, search and insertion.
CodecLibraryCache& TheCodecLibraryCache();
platform::Module FindCodecLibrary(const char16_t* preferredName, const char16_t* legacyName);
void AddCodecLibrary(const std::u16string& path, platform::Module module);
void ClearCodecLibraryCache();
