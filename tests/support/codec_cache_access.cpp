// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tests/support/codec_cache_access.h"

#include "codeclib/platform.h"

using namespace rmvb;

namespace testenv {

// Reaches the ends of an entry list and undoes cache uses for tests; ClearCodecLibraryCache alone
// takes the process cache's lock, holding it until the clearing is done.
const CodecLibraryEntry& FirstEntry(const CodecLibraryEntries& entries) { return *entries.begin(); }

const CodecLibraryEntry& LastEntry(const CodecLibraryEntries& entries) {
    CodecLibraryEntries::Iterator last = entries.begin();
    // Stepping ends at end(), so last stays on the final entry.
    for (CodecLibraryEntries::Iterator at = last; at != entries.end(); ++at) last = at;
    return *last;
}

void ReleaseFrom(rmvb::CodecLibraryCache& cache, platform::Module module) {
    if (platform::Module last = cache.Drop(module)) platform::UnloadModule(last);
}

void ClearCodecLibraryCache() {
    platform::ScopedLock lock(CodecLibraryCacheLock());
    TheCodecLibraryCache().Clear();
}

}  // namespace testenv
