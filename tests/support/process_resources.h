// SPDX-License-Identifier: LGPL-2.1-or-later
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

// The process's committed private memory, summed over its regions with VirtualQuery (MEM_COMMIT
// and MEM_PRIVATE). Under Wine the pagefile figure of GetProcessMemoryInfo follows the working
// set instead, so this is the commit figure that holds on both.
uint64_t PrivateCommittedBytes();

}  // namespace testenv
