#include "codeclib/codec_library_cache.h"

#include <mutex>

#include "codeclib/cache_lock.h"
#include "codeclib/codec_library.h"

namespace {

// Both live from the loading of the library to its unloading. The cache is made at start-up,
// so its destructor, the exit handler that empties it, is registered then; the lock is
// defined first so that it outlasts the cache.
std::recursive_mutex cacheLock;
CodecLibraryCache processCache;

}  // namespace

std::recursive_mutex& CodecCacheLock() { return cacheLock; }

platform::Module CodecLibraryCache::Find(const char16_t* preferredName, const char16_t* legacyName) {
    for (CodecLibraryEntry& entry : entries_) {
        if (entry.path == legacyName || entry.path == preferredName) {
            ++entry.refCount;
            return entry.module;
        }
    }
    return nullptr;
}

void CodecLibraryCache::Add(const std::u16string& path, platform::Module module) {
    entries_.push_back(CodecLibraryEntry{path, module, 1});
}

void CodecLibraryCache::Release(platform::Module module) {
    if (module == nullptr) return;
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
        if (it->module != module) continue;
        if (--it->refCount <= 0) {
            platform::UnloadModule(module);
            entries_.erase(it);
        }
        return;
    }
}

CodecLibraryCache& TheCodecLibraryCache() { return processCache; }

platform::Module FindCodecLibrary(const char16_t* preferredName, const char16_t* legacyName) {
    std::lock_guard<std::recursive_mutex> lock(CodecCacheLock());
    return TheCodecLibraryCache().Find(preferredName, legacyName);
}

void AddCodecLibrary(const std::u16string& path, platform::Module module) {
    std::lock_guard<std::recursive_mutex> lock(CodecCacheLock());
    TheCodecLibraryCache().Add(path, module);
}

void ReleaseCodecLibrary(platform::Module module) {
    std::lock_guard<std::recursive_mutex> lock(CodecCacheLock());
    TheCodecLibraryCache().Release(module);
}

void ClearCodecLibraryCache() {
    std::lock_guard<std::recursive_mutex> lock(CodecCacheLock());
    TheCodecLibraryCache().Clear();
}
