// SPDX-License-Identifier: LGPL-2.1-or-later
// The test programs' one replacement of the global allocation functions. A program that links
// rmvb_alloc_hook sends every operator new through here, the plug-in's code linked into it
// included (a codec DLL's own allocations are not). While a Window is open on a thread, that
// thread's allocations are counted and the first ones recorded, and the window may refuse one
// of them or all of them: the throwing forms then throw std::bad_alloc, the nothrow forms give
// null. Outside a window, and on other threads, nothing is counted or refused.
#pragma once

#include <cstddef>
#include <cstdint>

namespace testalloc {

struct Allocation {
    size_t size;
    const void* address;  // null for a refused allocation
};

constexpr size_t kRecordedAllocations = 256;

class Window {
public:
    // Counts and records; with refuseAt > 0 the refuseAt-th allocation (1 = the first) is refused.
    explicit Window(uint32_t refuseAt = 0);
    // A window that refuses every allocation.
    static Window RefusingAll() { return Window(0, true); }
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Ends the window early: later allocations are neither counted nor refused, and what it saw
    // can be read (and copied into allocated memory) afterwards.
    void Close();

    uint32_t Count() const;  // allocations tried in this window, refused ones included
    bool Refused() const;    // an allocation was refused
    // The first kRecordedAllocations allocations of the window, in order.
    const Allocation& At(size_t index) const;
    size_t Recorded() const;

private:
    Window(uint32_t refuseAt, bool refuseAll);
};

}  // namespace testalloc
