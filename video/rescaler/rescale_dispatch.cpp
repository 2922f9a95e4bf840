// Chooses the kernel table on first use; until then, and on machines without SIMD, the C kernels
// run. The choice lives in atomics rather than function-local statics: detecting the processor
// twice is harmless, and the shipped DLL takes no part of the C++ runtime's guard machinery.
#include <atomic>

#include "video/rescaler/rescale_kernels.h"
#include "video/rescaler/x86/cpu_features.h"

namespace {

constexpr int kNotChosen = -1;
std::atomic<int> supportedLevel{kNotChosen};
std::atomic<int> activeLevel{kNotChosen};

const RescaleKernels& KernelsFor(RescaleLevel level) {
    switch (level) {
#if defined(RMVB_RESCALE_X86)
    case RescaleLevel::Avx2:
        return kRescaleKernelsAvx2;
    case RescaleLevel::Ssse3:
        return kRescaleKernelsSsse3;
    case RescaleLevel::Sse2:
        return kRescaleKernelsSse2;
#endif
    default:
        return kRescaleKernelsC;
    }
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

const RescaleKernels& ActiveRescaleKernels() { return KernelsFor(ActiveLevel()); }

RescaleLevel SetRescaleLevel(RescaleLevel requested) {
    const RescaleLevel supported = SupportedRescaleLevel();
    const RescaleLevel level = static_cast<int>(requested) < static_cast<int>(supported) ? requested : supported;
    activeLevel.store(static_cast<int>(level), std::memory_order_release);
    return level;
}
