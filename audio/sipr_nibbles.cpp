// SPDX-License-Identifier: LGPL-2.1-or-later
#include "audio/sipr_nibbles.h"

#include <cstddef>

#include "audio/byte_copy.h"

#if defined(__SSE2__) || defined(_M_X64) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#include <emmintrin.h>
#define RMVB_SIPR_SSE2 1
#else
#define RMVB_SIPR_SSE2 0
#endif

const uint8_t kSiprSwapPairs[kSiprPairCount][2] = {
    {0, 63},  {1, 22},  {2, 44},  {3, 90},  {5, 81},  {7, 31},  {8, 86},  {9, 58},  {10, 36}, {12, 68},
    {13, 39}, {14, 73}, {15, 53}, {16, 69}, {17, 57}, {19, 88}, {20, 34}, {21, 71}, {24, 46}, {25, 94},
    {26, 54}, {28, 75}, {29, 50}, {32, 70}, {33, 92}, {35, 74}, {38, 85}, {40, 56}, {42, 87}, {43, 65},
    {45, 59}, {48, 79}, {49, 93}, {51, 89}, {55, 95}, {61, 76}, {67, 83}, {77, 80},
};

namespace {

// The pairs (by index) in an order in which the blocks of each pair lie at least four blocks
// from those of the three pairs before. The windows of one pair then share no byte with the
// stores just made for another, and no load has to wait for such a store to reach the cache
// (that wait cost about a third of the time). The swaps are disjoint, so any order gives the
// same result.
const uint8_t kFarApartOrder[kSiprPairCount] = {7,  4,  26, 24, 20, 30, 9,  5,  33, 0,  34, 23, 8,
                                                35, 3,  22, 14, 18, 37, 10, 15, 2,  19, 31, 11, 29,
                                                6,  16, 21, 32, 13, 27, 25, 1,  36, 12, 28, 17};

int32_t BlockUnits(int32_t superBlockSize) {
    if (superBlockSize <= 0) return 0;
    return int32_t((2 * int64_t(superBlockSize)) / kSiprBlockCount);
}

}  // namespace

namespace {

// Odd b = 2k + 1: a block starts on a byte when its number is even (k whole bytes, then the
// low half of byte k) and on the high half of a byte when it is odd (that half, then k whole
// bytes). Blocks of one parity swap as bytes plus one half-byte.
void SwapAlignedBlocks(uint8_t* a, uint8_t* b, size_t k) {
    SwapBytes(a, b, k);
    const uint8_t lowA = a[k] & 0x0F;
    a[k] = uint8_t((a[k] & 0xF0) | (b[k] & 0x0F));
    b[k] = uint8_t((b[k] & 0xF0) | lowA);
}

void SwapShiftedBlocks(uint8_t* a, uint8_t* b, size_t k) {
    const uint8_t highA = a[0] & 0xF0;
    a[0] = uint8_t((a[0] & 0x0F) | (b[0] & 0xF0));
    b[0] = uint8_t((b[0] & 0x0F) | highA);
    SwapBytes(a + 1, b + 1, k);
}

// Block A starts on byte a, block B on the high half of byte b: unit i of A is unit i of the
// byte stream at a, unit i of B unit i + 1 of the stream at b. Swapping them moves each side by
// half a byte: new a[j] = (b[j] >> 4) | (b[j + 1] << 4), new b[j] = (a[j - 1] >> 4) | (a[j] << 4),
// with the half-bytes of the neighbouring blocks (low half of b[0], high half of a[k]) kept.
// Every byte is read before it is written.
void SwapMixedBlocks(uint8_t* a, uint8_t* b, size_t k) {
    uint8_t nibbleIn = b[0] & 0x0F;
    for (size_t j = 0; j < k; ++j) {
        const uint8_t oldA = a[j], oldB = b[j];
        a[j] = uint8_t((oldB >> 4) | (b[j + 1] << 4));
        b[j] = uint8_t(nibbleIn | (oldA << 4));
        nibbleIn = uint8_t(oldA >> 4);
    }
    const uint8_t oldA = a[k], oldB = b[k];
    a[k] = uint8_t((oldA & 0xF0) | (oldB >> 4));
    b[k] = uint8_t(nibbleIn | (oldA << 4));
}

#if RMVB_SIPR_SSE2
// The same swaps on 16-byte registers.
inline __m128i Load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void Store16(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// r[j] = (v[j] >> 4) | (next[j] << 4).
inline __m128i HalfByteDown(__m128i v, __m128i next) {
    const __m128i low = _mm_set1_epi8(0x0F);
    return _mm_or_si128(_mm_and_si128(_mm_srli_epi16(v, 4), low), _mm_andnot_si128(low, _mm_slli_epi16(next, 4)));
}

// The units of a block that starts on a high half, moved to start on a byte, and back.
inline __m128i ShiftDown(__m128i v) { return HalfByteDown(v, _mm_srli_si128(v, 1)); }
inline __m128i ShiftUp(__m128i v) { return HalfByteDown(_mm_slli_si128(v, 1), v); }

inline __m128i Blend(__m128i fresh, __m128i old, __m128i mask) {
    return _mm_or_si128(_mm_and_si128(mask, fresh), _mm_andnot_si128(mask, old));
}

// Blocks of at most 16 bytes (b <= 31), one 16-byte window each: both windows are read, the
// pair's new units computed from them, and each window written back whole with only its own
// block's units replaced (the bytes behind a block are stored as they were read). The lower
// window is stored first, so where the two overlap the higher block's bytes end up right (the
// blocks of a pair share no byte).
class ShortBlockSwap {
public:
    // Blocks of b units: b / 2 bytes, and for an odd b a half-byte more.
    explicit ShortBlockSwap(size_t b) {
        static const uint8_t kFirstBytes[32] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF,
                                                0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
        const size_t k = b / 2;
        const __m128i firstK = Load16(kFirstBytes + 16 - k);
        const __m128i firstK1 = Load16(kFirstBytes + 15 - k);
        // A block from a byte: k bytes and, for an odd b, the low half of byte k; from a high
        // half (odd b only): that half of byte 0 and bytes 1 to k.
        aligned_ = b % 2 != 0 ? _mm_or_si128(firstK, _mm_and_si128(firstK1, _mm_set1_epi8(0x0F))) : firstK;
        shifted_ = _mm_andnot_si128(_mm_cvtsi32_si128(0x0F), firstK1);
    }

    // a and b: the blocks' first bytes; aOdd, bOdd: whether they start on a high half.
    void Swap(uint8_t* a, bool aOdd, uint8_t* b, bool bOdd) const {
        const __m128i va = Load16(a), vb = Load16(b);
        __m128i newA = vb, newB = va;
        if (aOdd != bOdd) {
            newA = aOdd ? ShiftUp(vb) : ShiftDown(vb);
            newB = bOdd ? ShiftUp(va) : ShiftDown(va);
        }
        const __m128i outA = Blend(newA, va, aOdd ? shifted_ : aligned_);
        const __m128i outB = Blend(newB, vb, bOdd ? shifted_ : aligned_);
        if (a < b) {
            Store16(a, outA);
            Store16(b, outB);
        } else {
            Store16(b, outB);
            Store16(a, outA);
        }
    }

private:
    __m128i aligned_, shifted_;
};

// SwapMixedBlocks for blocks of 17 bytes or more (k >= 16), in windows of 16 bytes that lie
// inside the blocks. The half-byte neighbours of each window (e[w - 1] and o[w + 16]) come from
// the old bytes; the last window, overlapping the one before, is computed from the old bytes
// before anything is stored and stored last.
void SwapMixedLongBlocks(uint8_t* e, uint8_t* o, size_t k) {
    const size_t t = k + 1 - 16;
    const __m128i lastOldE = Load16(e + t), lastOldO = Load16(o + t);
    // Byte 15 of the last window is e[k]: its high half belongs to the next block.
    const __m128i keepHigh = _mm_slli_si128(_mm_cvtsi32_si128(0xF0), 15);
    const __m128i lastE = Blend(lastOldE, ShiftDown(lastOldO), keepHigh);
    const __m128i lastO = HalfByteDown(_mm_or_si128(_mm_slli_si128(lastOldE, 1), _mm_cvtsi32_si128(e[t - 1])), lastOldE);
    // o[0]'s low half belongs to the block before.
    const __m128i keepLow = _mm_cvtsi32_si128(0x0F);
    __m128i before = _mm_setzero_si128();  // e[w - 1] in byte 0
    for (size_t w = 0; w + 16 <= k; w += 16) {
        const __m128i oldE = Load16(e + w), oldO = Load16(o + w);
        const __m128i oNext = _mm_or_si128(_mm_srli_si128(oldO, 1), _mm_slli_si128(_mm_cvtsi32_si128(o[w + 16]), 15));
        const __m128i newE = HalfByteDown(oldO, oNext);
        __m128i newO = HalfByteDown(_mm_or_si128(_mm_slli_si128(oldE, 1), before), oldE);
        if (w == 0) newO = Blend(oldO, newO, keepLow);
        before = _mm_srli_si128(oldE, 15);
        Store16(e + w, newE);
        Store16(o + w, newO);
    }
    Store16(e + t, lastE);
    Store16(o + t, lastO);
}
#endif

}  // namespace

void ReorderSiprNibbles(uint8_t* data, int32_t superBlockSize) {
    const int32_t b = BlockUnits(superBlockSize);
    if (b == 0) return;
    const size_t units = size_t(b);
    const size_t k = units / 2;
#if RMVB_SIPR_SSE2
    const bool shortBlocks = units <= 31;
    const ShortBlockSwap shortSwap(shortBlocks ? units : 0);
    // Each window of 16 bytes must lie inside the super-block.
    const uint8_t* const lastWindow = data + superBlockSize - 16;
#endif
    if (units % 2 == 0) {
        // Every block is whole bytes.
#if RMVB_SIPR_SSE2
        if (shortBlocks) {
            for (const uint8_t index : kFarApartOrder) {
                uint8_t* first = data + kSiprSwapPairs[index][0] * k;
                uint8_t* second = data + kSiprSwapPairs[index][1] * k;
                if (first <= lastWindow && second <= lastWindow) {
                    shortSwap.Swap(first, false, second, false);
                } else {
                    SwapBytes(first, second, k);
                }
            }
            return;
        }
#endif
        for (const auto& pair : kSiprSwapPairs) SwapBytes(data + pair[0] * k, data + pair[1] * k, k);
        return;
    }
    // An odd b: the blocks of odd number start on a high half. No pair is of neighbouring
    // blocks, so the two blocks of a pair share no byte.
    for (const uint8_t index : kFarApartOrder) {
        const auto& pair = kSiprSwapPairs[index];
        uint8_t* first = data + pair[0] * units / 2;
        uint8_t* second = data + pair[1] * units / 2;
        const bool firstOdd = (pair[0] & 1) != 0, secondOdd = (pair[1] & 1) != 0;
#if RMVB_SIPR_SSE2
        if (shortBlocks && first <= lastWindow && second <= lastWindow) {
            shortSwap.Swap(first, firstOdd, second, secondOdd);
            continue;
        }
#endif
        if (firstOdd == secondOdd) {
            if (firstOdd) {
                SwapShiftedBlocks(first, second, k);
            } else {
                SwapAlignedBlocks(first, second, k);
            }
            continue;
        }
        uint8_t* const fromByte = firstOdd ? second : first;
        uint8_t* const fromHalf = firstOdd ? first : second;
#if RMVB_SIPR_SSE2
        if (!shortBlocks) {
            SwapMixedLongBlocks(fromByte, fromHalf, k);
            continue;
        }
#endif
        SwapMixedBlocks(fromByte, fromHalf, k);
    }
}
