// SPDX-License-Identifier: LGPL-2.1-or-later
#include "opencodecs/audio/live_instances.h"

#include "opencodecs/avcodec/exclusive_lock.h"

namespace opencodecs {
namespace {

// Keeps the live instances in a process-wide linked list threaded through the instances
// themselves, so listing one allocates nothing; one lock guards each walk and change of the list.
SRWLOCK lock = SRWLOCK_INIT;
Listed* first = nullptr;

}  // namespace

void AddLive(Listed* instance) {
    ExclusiveLock locked(lock);
    instance->nextListed = first;
    first = instance;
}

void RemoveLive(Listed* instance) {
    ExclusiveLock locked(lock);
    // Walking the link fields instead of the nodes lets the first entry be unlinked like a later
    // one. An instance that is not listed changes nothing.
    for (Listed** link = &first; *link != nullptr; link = &(*link)->nextListed) {
        if (*link == instance) {
            *link = instance->nextListed;
            return;
        }
    }
}

bool IsLive(const void* handle) {
    ExclusiveLock locked(lock);
    for (const Listed* at = first; at != nullptr; at = at->nextListed) {
        if (at == handle) return true;
    }
    return false;
}

}  // namespace opencodecs
