// SPDX-License-Identifier: LGPL-2.1-or-later
// What the processor and the operating system let the SIMD kernels use.
#pragma once

struct CpuFeatures {
    bool sse2;
    bool ssse3;
    bool avx2;  // AVX2 instructions and YMM state saved by the OS (XGETBV)
};

CpuFeatures DetectCpuFeatures();
