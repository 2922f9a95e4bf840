/*
 * Routes the program's global operator new and delete through malloc and free, so that an open
 * Window can count allocations and refuse one. The Window object carries no data: its constructor
 * resets and arms the variables here, Refuse consults them on every allocation, and the destructor
 * only stops the counting.
 */
#include "tests/alloc/failing_allocator.h"

#include <cstdlib>
#include <new>

namespace {

bool counting = false;
uint32_t count = 0;
uint32_t failAt = 0;
bool failed = false;

// True when this allocation is the one to refuse.
bool Refuse() {
    if (!counting) return false;
    ++count;
    // With failAt 3 the first two allocations pass and the third is refused; count then moves on
    // to 4, so a window refuses at most one allocation.
    if (failAt != 0 && count == failAt) {
        failed = true;
        return true;
    }
    return false;
}

void* Allocate(std::size_t size) {
    if (Refuse()) throw std::bad_alloc();
    // malloc(0) may return null, which would look like a failed allocation, so a zero size asks
    // for one byte.
    if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
    throw std::bad_alloc();
}

void* AllocateNoThrow(std::size_t size) noexcept {
    if (Refuse()) return nullptr;
    return std::malloc(size == 0 ? 1 : size);
}

}  // namespace

namespace failalloc {

Window::Window(uint32_t n) {
    count = 0;
    failAt = n;
    failed = false;
    counting = true;
}

Window::~Window() { counting = false; }

uint32_t Window::Count() const { return count; }
bool Window::Failed() const { return failed; }

}  // namespace failalloc

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateNoThrow(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateNoThrow(size); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
