// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tests/support/allocation_hook.h"

#include <cstdlib>
#include <new>

namespace {

// One window per thread at a time. Its state lives here, so that opening one allocates nothing.
struct WindowState {
    bool open = false;
    bool refuseAll = false;
    // 0 refuses nothing by position, because count is already at least 1 when compared.
    uint32_t refuseAt = 0;
    uint32_t count = 0;
    bool refused = false;
    size_t recorded = 0;
    testalloc::Allocation allocations[testalloc::kRecordedAllocations] = {};
};

// Window objects hold no state themselves: a second one on the same thread resets these counts,
// and closing either ends both.
thread_local WindowState window;

// True when this allocation is to be refused.
bool Refuse() {
    if (!window.open) return false;
    ++window.count;
    // Equality refuses a single allocation: with refuseAt 3, the third fails and the fourth goes
    // through.
    const bool refuse = window.refuseAll || window.count == window.refuseAt;
    if (refuse) window.refused = true;
    return refuse;
}

void Record(std::size_t size, const void* address) {
    // Once the array is full, count still rises but nothing more is recorded.
    if (!window.open || window.recorded == testalloc::kRecordedAllocations) return;
    window.allocations[window.recorded++] = {size, address};
}

void* AllocateNoThrow(std::size_t size) noexcept {
    // malloc(0) may return null, which Allocate would take for a failure, so one byte is
    // requested. The record keeps the size asked for, 0.
    void* block = Refuse() ? nullptr : std::malloc(size == 0 ? 1 : size);
    Record(size, block);
    return block;
}

void* Allocate(std::size_t size) {
    if (void* block = AllocateNoThrow(size)) return block;
    throw std::bad_alloc();
}

}  // namespace

namespace testalloc {

Window::Window(uint32_t refuseAt) : Window(refuseAt, false) {}

// Old entries in allocations are not cleared; resetting recorded is what makes them stale.
Window::Window(uint32_t refuseAt, bool refuseAll) {
    window.count = 0;
    window.refused = false;
    window.recorded = 0;
    window.refuseAt = refuseAt;
    window.refuseAll = refuseAll;
    window.open = true;
}

Window::~Window() { Close(); }

// Leaves the results in place until the thread's next window, so the destructor may close again
// harmlessly.
void Window::Close() { window.open = false; }

uint32_t Window::Count() const { return window.count; }
bool Window::Refused() const { return window.refused; }
// The index is not checked: keep it below Recorded(), on the thread that opened the window.
const Allocation& Window::At(size_t index) const { return window.allocations[index]; }
size_t Window::Recorded() const { return window.recorded; }

}  // namespace testalloc

#if defined(__GNUC__) && !defined(__clang__)
// GCC pairs the inlined replacement new with free and warns; both sides are malloc's.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) { return Allocate(size); }
void* operator new[](std::size_t size) { return Allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return AllocateNoThrow(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return AllocateNoThrow(size); }
// Every form of new above gets its block from malloc, so each delete can pass it to free, null
// included.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
