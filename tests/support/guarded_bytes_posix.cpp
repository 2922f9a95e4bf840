// SPDX-License-Identifier: LGPL-2.1-or-later
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

#include "tests/support/guarded_bytes.h"

namespace {
// Maps whole pages for the bytes plus one inaccessible page, and ends the copy exactly where that
// page begins. The destructor recomputes the mapping's size from the stored count.
size_t RegionBytes(size_t count, size_t page) { return ((count + page - 1) / page + 1) * page; }
}  // namespace

GuardedBytes::GuardedBytes(const uint8_t* bytes, size_t count) {
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    const size_t total = RegionBytes(count, page);
    void* region = mmap(nullptr, total, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region == MAP_FAILED) throw std::runtime_error("mmap failed");
    region_ = region;
    auto* guard = static_cast<uint8_t*>(region) + total - page;
    if (mprotect(guard, page, PROT_NONE) != 0) {
        munmap(region, total);
        throw std::runtime_error("mprotect failed");
    }
    // With 4096-byte pages, 5000 bytes take three pages: the guard starts at 8192 and the data at
    // 3192. A zero count leaves data_ on the guard itself.
    data_ = guard - count;
    if (count != 0) std::memcpy(data_, bytes, count);  // an empty range may come with a null pointer
    count_ = count;
}

GuardedBytes::~GuardedBytes() { munmap(region_, RegionBytes(count_, size_t(sysconf(_SC_PAGESIZE)))); }
