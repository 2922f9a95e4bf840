#include "opencodecs/audio/live_instances.h"

#include <windows.h>

namespace opencodecs {
namespace {

SRWLOCK lock = SRWLOCK_INIT;
Listed* first = nullptr;

class Locked {
public:
    Locked() { AcquireSRWLockExclusive(&lock); }
    ~Locked() { ReleaseSRWLockExclusive(&lock); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
};

}  // namespace

void AddLive(Listed* instance) {
    Locked locked;
    instance->nextListed = first;
    first = instance;
}

void RemoveLive(Listed* instance) {
    Locked locked;
    for (Listed** link = &first; *link != nullptr; link = &(*link)->nextListed) {
        if (*link == instance) {
            *link = instance->nextListed;
            return;
        }
    }
}

bool IsLive(const void* handle) {
    Locked locked;
    for (const Listed* at = first; at != nullptr; at = at->nextListed) {
        if (at == handle) return true;
    }
    return false;
}

}  // namespace opencodecs
