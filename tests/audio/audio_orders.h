// SPDX-License-Identifier: LGPL-2.1-or-later
// Frame and block orders written out by hand, so that the tests of the reordering take their
// expected values from the stream formats, not from the code under test.
#pragma once

#include <cstdint>

// COOK and ATRC: received sub-packet order[i] is output sub-packet i.
// h = 4 rows of n = 2: the even rows' sub-packets, then the odd rows', place by place.
inline constexpr int kCook4By2Order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
// h = 4 rows of n = 3 (frames of 100 in sub-packets of 30, 10 bytes of each row left over):
// place j of rows 0, 2, 1, 3 for j = 0 ... 2.
inline constexpr int kCook4By3Order[12] = {0, 6, 3, 9, 1, 7, 4, 10, 2, 8, 5, 11};
// h = 16 rows of n = 4 (16 x 372 in sub-packets of 93): place j of rows 0, 2, ... 14, then of
// rows 1, 3, ... 15, for j = 0 ... 3.
inline constexpr int kCook16By4Order[64] = {
    0, 8,  16, 24, 32, 40, 48, 56, 4, 12, 20, 28, 36, 44, 52, 60,  //
    1, 9,  17, 25, 33, 41, 49, 57, 5, 13, 21, 29, 37, 45, 53, 61,  //
    2, 10, 18, 26, 34, 42, 50, 58, 6, 14, 22, 30, 38, 46, 54, 62,  //
    3, 11, 19, 27, 35, 43, 51, 59, 7, 15, 23, 31, 39, 47, 55, 63,
};

// The SIPR super-block as 96 blocks: output block i holds received block kSiprBlockOrder[i].
// The 38 pairs are swapped; the 20 blocks in no pair (4, 6, 11, 18, ...) stay in place.
inline constexpr uint8_t kSiprBlockOrder[96] = {
    63, 22, 44, 90, 4,  81, 6,  31, 86, 58, 36, 11, 68, 39, 73, 53,  //
    69, 57, 18, 88, 34, 71, 1,  23, 46, 94, 54, 27, 75, 50, 30, 7,   //
    70, 92, 20, 74, 10, 37, 85, 13, 56, 41, 87, 65, 2,  59, 24, 47,  //
    79, 93, 29, 89, 52, 15, 26, 95, 40, 17, 9,  45, 60, 76, 62, 0,   //
    64, 43, 66, 83, 12, 16, 32, 21, 72, 14, 35, 28, 61, 80, 78, 48,  //
    77, 5,  82, 67, 84, 38, 8,  42, 19, 51, 3,  91, 33, 49, 25, 55,
};
