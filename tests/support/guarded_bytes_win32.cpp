// SPDX-License-Identifier: LGPL-2.1-or-later
#include <windows.h>

#include <cstring>
#include <stdexcept>

#include "tests/support/guarded_bytes.h"

// Commits whole pages for the bytes plus one that is then made inaccessible, and copies the bytes
// so that they end where that page begins.
GuardedBytes::GuardedBytes(const uint8_t* bytes, size_t count) {
    SYSTEM_INFO info;
    GetSystemInfo(&info);
    const size_t page = info.dwPageSize;
    const size_t dataPages = (count + page - 1) / page;
    const size_t total = (dataPages + 1) * page;
    region_ = VirtualAlloc(nullptr, total, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (region_ == nullptr) throw std::runtime_error("VirtualAlloc failed");
    auto* base = static_cast<uint8_t*>(region_);
    DWORD old = 0;
    if (!VirtualProtect(base + dataPages * page, page, PAGE_NOACCESS, &old)) {
        VirtualFree(region_, 0, MEM_RELEASE);
        throw std::runtime_error("VirtualProtect failed");
    }
    // With 4096-byte pages, 100 bytes start at offset 3996; the slack lies in front, where reads
    // do not fault.
    data_ = base + dataPages * page - count;
    if (count != 0) std::memcpy(data_, bytes, count);  // an empty range may come with a null pointer
    count_ = count;
}

// MEM_RELEASE requires a size of 0 and frees the whole reservation.
GuardedBytes::~GuardedBytes() { VirtualFree(region_, 0, MEM_RELEASE); }
