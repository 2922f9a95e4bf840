// SPDX-License-Identifier: LGPL-2.1-or-later
// Chooses the kernel level on first use and fills the table for it: the C kernels, then each
// level up to the chosen one over them. The choice lives in atomics rather than function-local statics: detecting the processor
// twice is harmless, and the shipped DLL takes no part of the C++ runtime's guard machinery.
#include <atomic>

#include "video/rescaler/rescale_kernels.h"
#include "video/rescaler/x86/cpu_features.h"

namespace {

constexpr int kNotChosen = -1;
std::atomic<int> supportedLevel{kNotChosen};
std::atomic<int> activeLevel{kNotChosen};

RescaleKernels KernelsFor(RescaleLevel level) {
    RescaleKernels kernels = kRescaleKernelsC;
#if defined(RMVB_RESCALE_X86)
    if (level >= RescaleLevel::Sse2) UpgradeRescaleKernelsSse2(&kernels);
    if (level >= RescaleLevel::Ssse3) UpgradeRescaleKernelsSsse3(&kernels);
    if (level >= RescaleLevel::Avx2) UpgradeRescaleKernelsAvx2(&kernels);
#else
    (void)level;
#endif
    return kernels;
}

RescaleLevel DetectLevel() {
#if defined(RMVB_RESCALE_X86)
    const CpuFeatures features = DetectCpuFeatures();
    if (features.avx2) return RescaleLevel::Avx2;
    if (features.ssse3) return RescaleLevel::Ssse3;
    if (features.sse2) return RescaleLevel::Sse2;
#endif
    return RescaleLevel::C;
}

RescaleLevel ActiveLevel() {
    int level = activeLevel.load(std::memory_order_acquire);
    if (level == kNotChosen) {
        level = static_cast<int>(SupportedRescaleLevel());
        activeLevel.store(level, std::memory_order_release);
    }
    return static_cast<RescaleLevel>(level);
}

}  // namespace

RescaleLevel SupportedRescaleLevel() {
    int level = supportedLevel.load(std::memory_order_acquire);
    if (level == kNotChosen) {
        level = static_cast<int>(DetectLevel());
        supportedLevel.store(level, std::memory_order_release);
    }
    return static_cast<RescaleLevel>(level);
}

RescaleKernels ActiveRescaleKernels() { return KernelsFor(ActiveLevel()); }

RescaleLevel SetRescaleLevel(RescaleLevel requested) {
    const RescaleLevel supported = SupportedRescaleLevel();
    const RescaleLevel level = static_cast<int>(requested) < static_cast<int>(supported) ? requested : supported;
    activeLevel.store(static_cast<int>(level), std::memory_order_release);
    return level;
}
