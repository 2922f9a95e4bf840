// SPDX-License-Identifier: LGPL-2.1-or-later
// A slim reader/writer lock held exclusively for a scope. It needs no kernel object, so a library
// that uses it can be loaded and unloaded without end.
#pragma once

#include <windows.h>

namespace opencodecs {

class ExclusiveLock {
public:
    explicit ExclusiveLock(SRWLOCK& lock) : lock_(lock) { AcquireSRWLockExclusive(&lock_); }
    ~ExclusiveLock() { ReleaseSRWLockExclusive(&lock_); }
    ExclusiveLock(const ExclusiveLock&) = delete;
    ExclusiveLock& operator=(const ExclusiveLock&) = delete;

private:
    SRWLOCK& lock_;
};

}  // namespace opencodecs
