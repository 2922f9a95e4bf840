// SPDX-License-Identifier: LGPL-2.1-or-later
// What the tests read and undo of the codec library cache beyond what the plug-in itself needs:
// the oldest and newest entry, a use given back to a cache of their own, and emptying the
// process cache between tests.
#pragma once

#include "codeclib/codec_library_cache.h"

namespace testenv {

// The oldest entry; entries must not be empty.
const rmvb::CodecLibraryEntry& FirstEntry(const rmvb::CodecLibraryEntries& entries);
// The newest entry; entries must not be empty.
const rmvb::CodecLibraryEntry& LastEntry(const rmvb::CodecLibraryEntries& entries);

// Gives back one use of the module's first entry in cache, and its load when that was the last
// use (what ReleaseCodecLibrary does with the process cache, without the lock).
void ReleaseFrom(rmvb::CodecLibraryCache& cache, platform::Module module);

// Forgets every entry of the process cache without freeing any library, under the cache's lock.
void ClearCodecLibraryCache();

}  // namespace testenv
