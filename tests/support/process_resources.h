// What a process holds that a DLL could fail to give back when it is unloaded: TLS slots, open
// handles and private memory, measured with the real Windows functions (Wine's among them).
#pragma once

#include <cstdint>

namespace testenv {

struct ProcessResources {
    uint32_t freeTlsSlots;     // TlsAlloc calls that succeed until the slots run out
    uint32_t openHandles;      // open kernel handles of the process
    uint64_t privateBytes;     // committed private memory (heaps and other private allocations)
    uint64_t workingSetBytes;  // resident memory, as GetProcessMemoryInfo reports it
};

ProcessResources MeasureProcessResources();

// Only the committed private memory (a walk of the address space with VirtualQuery): quick
// enough to take after every step of a long run.
uint64_t PrivateCommittedBytes();

}  // namespace testenv
