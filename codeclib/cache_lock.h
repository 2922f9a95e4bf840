// The lock that makes lookup, search and insertion one step, and each release another, so
// hosts may create and destroy decoders on several threads at once.
#pragma once

#include <mutex>

// Recursive: LoadCodecLibrary holds it while it calls the cache's own locked operations.
std::recursive_mutex& CodecCacheLock();
