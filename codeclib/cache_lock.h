// The lock that makes lookup, search and insertion one step, and each release another.
#pragma once

#include <mutex>

inline std::recursive_mutex& CodecCacheLock() {
    static std::recursive_mutex lock;
    return lock;
}
