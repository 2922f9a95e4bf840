// SPDX-License-Identifier: LGPL-2.1-or-later
#include <windows.h>
#include <psapi.h>
#include <winternl.h>

#include <vector>

#include "tests/support/process_resources.h"

namespace testenv {
namespace {

// Takes slots until TlsAlloc refuses, then gives them all back, so the process ends with the slots
// it had. Each slot is held until the loop is over, because one freed at once could be handed out
// again and the loop would not end.
uint32_t FreeTlsSlots() {
    std::vector<DWORD> taken;
    for (;;) {
        const DWORD slot = TlsAlloc();
        if (slot == TLS_OUT_OF_INDEXES) break;
        taken.push_back(slot);
    }
    for (DWORD slot : taken) TlsFree(slot);
    return uint32_t(taken.size());
}

// GetProcessHandleCount where it is implemented; Wine answers 0, so there the handle table is
// walked: a handle value that the object manager can describe is open.
uint32_t OpenHandles() {
    DWORD count = 0;
    if (GetProcessHandleCount(GetCurrentProcess(), &count) && count != 0) return count;
    using QueryObjectFn = LONG(NTAPI*)(HANDLE, int, void*, ULONG, ULONG*);
    const auto query = reinterpret_cast<QueryObjectFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtQueryObject")));
    if (query == nullptr) return 0;
    uint32_t open = 0;
    // Handle values are multiples of 4, so this tries 4, 8, 12 and so on up to 262140, which is
    // 65535 candidates. A handle with a higher value is not counted.
    for (uintptr_t value = 4; value < 4 * 65536; value += 4) {
        alignas(8) unsigned char information[64];
        ULONG length = 0;
        // The call returns an NTSTATUS, where negative values are errors and zero or more is
        // success.
        if (query(reinterpret_cast<HANDLE>(value), 0 /* basic information */, information, sizeof information, &length) >= 0) {
            ++open;
        }
    }
    return open;
}

}  // namespace

uint64_t PrivateCommittedBytes() {
    uint64_t total = 0;
    MEMORY_BASIC_INFORMATION region;
    const char* address = nullptr;
    // VirtualQuery returns 0 once the address lies past the user address range, which ends the
    // walk.
    while (VirtualQuery(address, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
        const char* next = static_cast<const char*>(region.BaseAddress) + region.RegionSize;
        // Stops if the next address does not advance, as when the sum wraps at the top of the
        // address space.
        if (next <= address) break;
        address = next;
    }
    return total;
}

ProcessResources MeasureProcessResources() {
    ProcessResources resources{};
    resources.freeTlsSlots = FreeTlsSlots();
    resources.openHandles = OpenHandles();
    resources.privateBytes = PrivateCommittedBytes();
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    if (GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters)) {
        resources.workingSetBytes = counters.WorkingSetSize;
    }
    return resources;
}

}  // namespace testenv
