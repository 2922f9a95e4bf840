// Chooses the kernel table once; until then, and on machines without SIMD, the C kernels run.
#include "video/rescaler/rescale_kernels.h"
#include "video/rescaler/x86/cpu_features.h"

namespace {

struct Dispatch {
    const RescaleKernels* kernels;
    RescaleLevel level;
};

Dispatch For(RescaleLevel level) {
    switch (level) {
#if defined(RMVB_RESCALE_X86)
    case RescaleLevel::Avx2:
        return {&kRescaleKernelsAvx2, RescaleLevel::Avx2};
    case RescaleLevel::Ssse3:
        return {&kRescaleKernelsSsse3, RescaleLevel::Ssse3};
    case RescaleLevel::Sse2:
        return {&kRescaleKernelsSse2, RescaleLevel::Sse2};
#endif
    default:
        return {&kRescaleKernelsC, RescaleLevel::C};
    }
}

Dispatch& State() {
    static Dispatch state = For(SupportedRescaleLevel());
    return state;
}

}  // namespace

RescaleLevel SupportedRescaleLevel() {
    static const RescaleLevel supported = [] {
#if defined(RMVB_RESCALE_X86)
        const CpuFeatures features = DetectCpuFeatures();
        if (features.avx2) return RescaleLevel::Avx2;
        if (features.ssse3) return RescaleLevel::Ssse3;
        if (features.sse2) return RescaleLevel::Sse2;
#endif
        return RescaleLevel::C;
    }();
    return supported;
}

const RescaleKernels& ActiveRescaleKernels() { return *State().kernels; }

RescaleLevel SetRescaleLevel(RescaleLevel requested) {
    const RescaleLevel supported = SupportedRescaleLevel();
    State() = For(static_cast<int>(requested) < static_cast<int>(supported) ? requested : supported);
    return State().level;
}
