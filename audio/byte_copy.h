// SPDX-License-Identifier: LGPL-2.1-or-later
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

// Exchanges n bytes between two areas that must not overlap. From 8 bytes on, both sides of
// each head and tail are read before either is stored, so the overlapping last step needs no
// byte loop.
inline void SwapBytes(uint8_t* a, uint8_t* b, size_t n) {
    if (n >= 16) {
        // The loop's stores may cover part of the last 16 bytes; their swapped values, read
        // first, are stored again at the end.
        uint8_t tailA[16], tailB[16];
        std::memcpy(tailA, a + n - 16, 16);
        std::memcpy(tailB, b + n - 16, 16);
        for (size_t i = 0; i + 16 <= n; i += 16) {
            uint8_t t[16], u[16];
            std::memcpy(t, a + i, 16);
            std::memcpy(u, b + i, 16);
            std::memcpy(a + i, u, 16);
            std::memcpy(b + i, t, 16);
        }
        std::memcpy(a + n - 16, tailB, 16);
        std::memcpy(b + n - 16, tailA, 16);
    } else if (n >= 8) {
        uint64_t headA, headB, tailA, tailB;
        std::memcpy(&headA, a, 8);
        std::memcpy(&headB, b, 8);
        std::memcpy(&tailA, a + n - 8, 8);
        std::memcpy(&tailB, b + n - 8, 8);
        std::memcpy(a, &headB, 8);
        std::memcpy(b, &headA, 8);
        std::memcpy(a + n - 8, &tailB, 8);
        std::memcpy(b + n - 8, &tailA, 8);
    } else {
        for (size_t i = 0; i < n; ++i) {
            const uint8_t t = a[i];
            a[i] = b[i];
            b[i] = t;
        }
    }
}
