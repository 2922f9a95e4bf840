// SPDX-License-Identifier: LGPL-2.1-or-later
#include "video/rescaler/x86/cpu_features.h"

#include <cstdint>

#if defined(_MSC_VER) && (defined(_M_IX86) || defined(_M_X64))
#include <intrin.h>
#include <immintrin.h>
#define RMVB_CPUID_MSVC 1
#elif (defined(__GNUC__) || defined(__clang__)) && (defined(__i386__) || defined(__x86_64__))
#include <cpuid.h>
#define RMVB_CPUID_GCC 1
#endif

namespace {

struct CpuidResult {
    uint32_t eax, ebx, ecx, edx;
};

#if defined(RMVB_CPUID_MSVC)
CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf) {
    int r[4];
    __cpuidex(r, static_cast<int>(leaf), static_cast<int>(subleaf));
    return {static_cast<uint32_t>(r[0]), static_cast<uint32_t>(r[1]), static_cast<uint32_t>(r[2]),
            static_cast<uint32_t>(r[3])};
}
uint64_t ReadXcr0() { return _xgetbv(0); }
#elif defined(RMVB_CPUID_GCC)
CpuidResult Cpuid(uint32_t leaf, uint32_t subleaf) {
    CpuidResult r{0, 0, 0, 0};
    // The top bit of the leaf picks the basic or extended range. A leaf above that range's maximum
    // returns zeros, so its feature bits read as absent; the processor itself may answer such a
    // leaf with unrelated data.
    if (uint32_t(__get_cpuid_max(leaf & 0x80000000u, nullptr)) < leaf) return r;
    __cpuid_count(leaf, subleaf, r.eax, r.ebx, r.ecx, r.edx);
    return r;
}
// The xgetbv intrinsic needs -mxsave on the whole file; the instruction itself is safe once
// CPUID has reported OSXSAVE.
uint64_t ReadXcr0() {
    // XGETBV takes the register number in ECX and returns the value split across EDX:EAX.
    uint32_t low = 0, high = 0;
    __asm__ volatile("xgetbv" : "=a"(low), "=d"(high) : "c"(0));
    return (uint64_t{high} << 32) | low;
}
#endif

}  // namespace

CpuFeatures DetectCpuFeatures() {
    CpuFeatures features{false, false, false};
#if defined(RMVB_CPUID_MSVC) || defined(RMVB_CPUID_GCC)
    const CpuidResult basic = Cpuid(0, 0);
    // Leaf 0 reports the highest basic leaf in EAX; below 1 there are no feature bits to read.
    if (basic.eax < 1) return features;
    const CpuidResult leaf1 = Cpuid(1, 0);
    features.sse2 = (leaf1.edx & (1u << 26)) != 0;
    features.ssse3 = (leaf1.ecx & (1u << 9)) != 0;
    const bool osxsave = (leaf1.ecx & (1u << 27)) != 0;
    const bool avx = (leaf1.ecx & (1u << 28)) != 0;
    // XGETBV faults unless OSXSAVE is set, so this test must come before ReadXcr0.
    if (osxsave && avx && basic.eax >= 7) {
        // Both bits are required: an XCR0 of 0x3 masks to 0x2, so avx2 stays false even if leaf 7
        // reports it.
        const bool ymmSaved = (ReadXcr0() & 0x6) == 0x6;  // XMM and YMM state
        const CpuidResult leaf7 = Cpuid(7, 0);
        features.avx2 = ymmSaved && (leaf7.ebx & (1u << 5)) != 0;
    }
#endif
    return features;
}
