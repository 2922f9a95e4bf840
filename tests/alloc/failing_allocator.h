// Replaces the program's global allocation functions with ones that count allocations and, when
// armed, fail the n-th: the throwing forms throw std::bad_alloc, the nothrow forms give null.
#pragma once

#include <cstdint>

namespace failalloc {

// Counts the allocations from construction on; fails the n-th (1 = the first) when n > 0.
class Window {
public:
    explicit Window(uint32_t failAt = 0);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    uint32_t Count() const;  // allocations tried so far in this window
    bool Failed() const;     // the n-th allocation was reached and refused
};

}  // namespace failalloc
