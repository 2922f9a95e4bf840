/*
 * Replaces the global operator new and delete with forms built on malloc and free, and counts the
 * calls to new while counting is set. An AllocationCount switches that flag on and off; the total
 * lives in a file-wide atomic, so a new object starts it again from zero.
 */
#include "tests/audio/alloc_counter.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<bool> counting{false};
std::atomic<size_t> allocations{0};

void* Allocate(std::size_t size) {
    if (counting.load()) ++allocations;
    return std::malloc(size != 0 ? size : 1);
}

}  // namespace

AllocationCount::AllocationCount() {
    allocations = 0;
    counting = true;
}

AllocationCount::~AllocationCount() { counting = false; }

size_t AllocationCount::Allocations() const { return allocations.load(); }

void* operator new(std::size_t size) {
    void* p = Allocate(size);
    // Allocate reports failure as null; the throwing forms must turn that into bad_alloc, while
    // the nothrow forms pass it on.
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new[](std::size_t size) {
    void* p = Allocate(size);
    if (p == nullptr) throw std::bad_alloc();
    return p;
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
