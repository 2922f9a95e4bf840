// Benchmark of RescalePicture on the picture sizes the decoder meets, each measured in the same
// run against the scalar reference and against memcpy of the destination picture (the floor);
// in the native build also against libyuv's bilinear I420Scale. Prints output megapixels per
// second and time ratios (our time / their time: below 1 is faster).
// Usage: rescale_bench [seconds per measurement, default 0.25]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "video/rescaler/picture_rescaler.h"
#include "video/rescaler/rescale_kernels.h"
#include "video/rescaler/rescale_plan.h"
#include "video/rescaler/rescale_reference.h"

#if defined(RMVB_BENCH_LIBYUV)
#include <libyuv/scale.h>
#endif

namespace {

struct Case {
    uint32_t sW, sH, dW, dH;
};

const Case kCases[] = {{176, 144, 352, 288},   {320, 240, 640, 480},    {352, 288, 720, 576},
                       {640, 480, 1280, 720},  {1280, 720, 1920, 1080}, {1920, 1080, 1280, 720},
                       {640, 480, 320, 240},   {175, 99, 320, 240}};

double budgetSeconds = 0.25;

// Seconds per call: the best of five batches, each long enough to time reliably.
template <typename Fn>
double SecondsPerCall(Fn&& fn) {
    using Clock = std::chrono::steady_clock;
    fn();  // warm caches and tables
    uint32_t calls = 1;
    for (;;) {
        const auto start = Clock::now();
        for (uint32_t i = 0; i < calls; ++i) fn();
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        if (elapsed >= budgetSeconds / 5 || calls >= (1u << 24)) break;
        calls *= 2;
    }
    double best = 1e30;
    for (int batch = 0; batch < 5; ++batch) {
        const auto start = Clock::now();
        for (uint32_t i = 0; i < calls; ++i) fn();
        const double perCall = std::chrono::duration<double>(Clock::now() - start).count() / calls;
        if (perCall < best) best = perCall;
    }
    return best;
}

std::vector<uint8_t> Noise(size_t count) {
    std::vector<uint8_t> bytes(count);
    uint32_t state = 12345;
    for (uint8_t& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

const char* LevelName(RescaleLevel level) {
    switch (level) {
    case RescaleLevel::Avx2: return "AVX2";
    case RescaleLevel::Sse2: return "SSE2";
    default: return "C";
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) budgetSeconds = std::atof(argv[1]) > 0 ? std::atof(argv[1]) : budgetSeconds;
    const RescaleLevel best = SupportedRescaleLevel();
    const bool separateSse2 = best == RescaleLevel::Avx2;
    std::printf("rescale_bench: %u-bit build, best kernel level %s; MP/s = output megapixels per second;\n"
                "ratios are time ratios (ours / theirs); sse2 = the same rescaler forced to SSE2\n",
                static_cast<unsigned>(sizeof(void*) * 8), LevelName(best));
#if defined(RMVB_BENCH_LIBYUV)
    std::printf("libyuv: I420Scale with kFilterBilinear on its own buffers (chroma (w+1)/2)\n");
    std::printf("%-22s %8s %8s %8s %8s %8s | %8s %8s %8s %8s %8s\n", "case", "fast", "sse2", "ref", "memcpy",
                "libyuv", "fast/ref", "fast/mem", "fast/yuv", "sse2/yuv", "check");
#else
    std::printf("%-22s %8s %8s %8s %8s | %8s %8s %8s %8s\n", "case", "fast", "sse2", "ref", "memcpy", "fast/ref",
                "fast/mem", "sse2/mem", "check");
#endif
    PictureRescaler rescaler;
    for (const Case& c : kCases) {
        if (!rescaler.Reserve(c.sW, c.sH, c.dW, c.dH)) return 1;
        PictureGeometry from{}, to{};
        if (!DescribePicture(c.sW, c.sH, &from) || !DescribePicture(c.dW, c.dH, &to)) return 1;
        const std::vector<uint8_t> source = Noise(from.usedBytes);
        std::vector<uint8_t> fast(to.usedBytes), reference(to.usedBytes), copy(to.usedBytes);
        const double outputMegapixels = double(c.dW) * c.dH / 1e6;

        SetRescaleLevel(best);
        const double tFast = SecondsPerCall(
            [&] { rescaler.RescalePicture(source.data(), c.sW, c.sH, fast.data(), c.dW, c.dH); });
        double tSse2 = tFast;
        if (separateSse2) {
            SetRescaleLevel(RescaleLevel::Sse2);
            tSse2 = SecondsPerCall(
                [&] { rescaler.RescalePicture(source.data(), c.sW, c.sH, fast.data(), c.dW, c.dH); });
            SetRescaleLevel(best);
        }
        const double tReference = SecondsPerCall(
            [&] { RescalePictureReference(source.data(), c.sW, c.sH, reference.data(), c.dW, c.dH); });
        const double tMemcpy = SecondsPerCall([&] { std::memcpy(copy.data(), fast.data(), to.usedBytes); });
        const bool same = std::memcmp(fast.data(), reference.data(), to.usedBytes) == 0;

        char name[32];
        std::snprintf(name, sizeof name, "%ux%u->%ux%u", c.sW, c.sH, c.dW, c.dH);
#if defined(RMVB_BENCH_LIBYUV)
        const int sCW = int(c.sW + 1) / 2, sCH = int(c.sH + 1) / 2, dCW = int(c.dW + 1) / 2, dCH = int(c.dH + 1) / 2;
        const std::vector<uint8_t> yuvSource = Noise(size_t(c.sW) * c.sH + 2 * size_t(sCW) * sCH);
        std::vector<uint8_t> yuvDestination(size_t(c.dW) * c.dH + 2 * size_t(dCW) * dCH);
        const uint8_t* sy = yuvSource.data();
        const uint8_t* su = sy + size_t(c.sW) * c.sH;
        const uint8_t* sv = su + size_t(sCW) * sCH;
        uint8_t* dy = yuvDestination.data();
        uint8_t* du = dy + size_t(c.dW) * c.dH;
        uint8_t* dv = du + size_t(dCW) * dCH;
        const double tYuv = SecondsPerCall([&] {
            libyuv::I420Scale(sy, int(c.sW), su, sCW, sv, sCW, int(c.sW), int(c.sH), dy, int(c.dW), du, dCW, dv, dCW,
                              int(c.dW), int(c.dH), libyuv::kFilterBilinear);
        });
        std::printf("%-22s %8.1f %8.1f %8.1f %8.1f %8.1f | %8.3f %8.2f %8.3f %8.3f %8s\n", name,
                    outputMegapixels / tFast, outputMegapixels / tSse2, outputMegapixels / tReference,
                    outputMegapixels / tMemcpy, outputMegapixels / tYuv, tFast / tReference, tFast / tMemcpy,
                    tFast / tYuv, tSse2 / tYuv, same ? "same" : "MISMATCH");
#else
        std::printf("%-22s %8.1f %8.1f %8.1f %8.1f | %8.3f %8.2f %8.2f %8s\n", name, outputMegapixels / tFast,
                    outputMegapixels / tSse2, outputMegapixels / tReference, outputMegapixels / tMemcpy,
                    tFast / tReference, tFast / tMemcpy, tSse2 / tMemcpy, same ? "same" : "MISMATCH");
#endif
        std::fflush(stdout);
    }
    return 0;
}
