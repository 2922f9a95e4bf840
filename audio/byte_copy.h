// Small copies and swaps in 16-byte steps. Fixed-size memcpy compiles to single vector moves,
// where a call to the C library's memcpy costs more than the bytes for packets, sub-packets and
// SIPR blocks of a few dozen bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Copies n bytes; the two areas must not overlap.
inline void CopyBytes(uint8_t* dst, const uint8_t* src, size_t n) {
    if (n < 16) {
        std::memcpy(dst, src, n);
        return;
    }
    size_t i = 0;
    for (; i + 16 <= n; i += 16) std::memcpy(dst + i, src + i, 16);
    // The last 16 bytes again, overlapping what was copied: no byte loop for the tail.
    if (i != n) std::memcpy(dst + n - 16, src + n - 16, 16);
}

// Exchanges n bytes between two areas that must not overlap.
inline void SwapBytes(uint8_t* a, uint8_t* b, size_t n) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        uint8_t t[16], u[16];
        std::memcpy(t, a + i, 16);
        std::memcpy(u, b + i, 16);
        std::memcpy(a + i, u, 16);
        std::memcpy(b + i, t, 16);
    }
    for (; i + 8 <= n; i += 8) {
        uint64_t t, u;
        std::memcpy(&t, a + i, 8);
        std::memcpy(&u, b + i, 8);
        std::memcpy(a + i, &u, 8);
        std::memcpy(b + i, &t, 8);
    }
    for (; i < n; ++i) {
        const uint8_t t = a[i];
        a[i] = b[i];
        b[i] = t;
    }
}
