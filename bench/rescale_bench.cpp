// SPDX-License-Identifier: LGPL-2.1-or-later
// Benchmark of the picture rescaler on the picture sizes the decoder meets. Every method of a
// case is timed in the same run, round-robin: each round times every method once (the order
// rotates from round to round), so that a machine whose speed drifts slows all of them alike.
// Figures are medians over the rounds with their interquartile spread; ratios are taken within
// each round and then reduced the same way.
//
// Methods: the rescale alone at each kernel level the machine runs (source and destination in
// buffers of their own); the whole step a decoded picture takes at that level (the codec's
// picture in the frame buffer, the declared-size picture left in the same buffer, as the
// decoder does it); the scalar reference; memcpy of the destination picture (the floor); in
// the native build libyuv's bilinear I420Scale. Before every timed call the source the method
// reads is written afresh (untimed), as the codec writes it before the decoder rescales.
// Every method's own output is checked against the scalar reference afterwards.
//
// Usage: rescale_bench [rounds, default 31] [milliseconds per batch, default 2]
// Prints a table per case, RESULT lines (case, method, median microseconds) for tools/bench.sh,
// and the target verdicts on the medians.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bench/bench_stats.h"
#include "video/rescaler/picture_rescaler.h"
#include "video/rescaler/rescale_kernels.h"
#include "video/rescaler/rescale_plan.h"
#include "video/rescaler/rescale_reference.h"

#if defined(RMVB_BENCH_LIBYUV)
#include <libyuv/scale.h>
#endif

namespace {

using Clock = std::chrono::steady_clock;

struct Case {
    uint32_t sW, sH, dW, dH;
};

const Case kCases[] = {{176, 144, 352, 288},   {320, 240, 640, 480},    {352, 288, 720, 576},
                       {640, 480, 1280, 720},  {1280, 720, 1920, 1080}, {1920, 1080, 1280, 720},
                       {640, 480, 320, 240},   {175, 99, 320, 240}};

std::vector<uint8_t> Noise(size_t count, uint32_t seed) {
    std::vector<uint8_t> bytes(count);
    uint32_t state = seed;
    for (uint8_t& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}

// Writes the source a method reads as a codec writes its picture: plain stores that leave the
// bytes in the cache (a library memcpy may bypass it for large blocks). The key is 0, read
// through a volatile so that the loop is not turned into a memcpy call.
volatile uint8_t writeKey = 0;

void WriteSource(uint8_t* destination, const std::vector<uint8_t>& source) {
    const uint8_t key = writeKey;
    for (size_t i = 0; i < source.size(); ++i) destination[i] = static_cast<uint8_t>(source[i] ^ key);
}

// A buffer aligned to 64 bytes, as the decoder's picture buffers are, so that both builds (and
// every method) meet the same alignment whatever their heap gives.
class Bytes {
public:
    explicit Bytes(size_t size) : storage_(new uint8_t[size + 64]()), size_(size) {
        data_ = storage_.get() + (64 - reinterpret_cast<uintptr_t>(storage_.get()) % 64) % 64;
    }
    uint8_t* data() { return data_; }
    size_t size() const { return size_; }

private:
    std::unique_ptr<uint8_t[]> storage_;
    uint8_t* data_;
    size_t size_;
};

// A fixed chain of dependent multiplies: the same instructions in the 32-bit and the 64-bit build,
// so its time follows the core's clock alone. Timed in every round, it lets tools/bench.sh compare
// the two builds in clock cycles as well as in seconds (the core's speed may differ between runs).
volatile uint32_t chainSeed = 1;
uint32_t chainSink = 0;

void ClockChain() {
    uint32_t x = chainSeed;
    for (int i = 0; i < 20000; ++i) x = x * 2654435761u + 1;
    chainSink += x;
}

// What Open leaves in both picture buffers: a black picture at the declared size.
void BlackPicture(uint8_t* buffer, uint32_t width, uint32_t height) {
    const size_t p = size_t{width} * height;
    std::memset(buffer, 0, p);
    std::memset(buffer + p, 128, p / 2);
}

const char* LevelName(RescaleLevel level) {
    switch (level) {
    case RescaleLevel::Avx2: return "avx2";
    case RescaleLevel::Ssse3: return "ssse3";
    case RescaleLevel::Sse2: return "sse2";
    default: return "c";
    }
}

// One timed method: prepare (untimed) writes what the call reads; run is the timed call; check
// compares the method's own output with the reference afterwards.
struct Method {
    Method(std::string n, std::function<void()> p, std::function<void()> r, std::function<bool()> c)
        : name(std::move(n)), prepare(std::move(p)), run(std::move(r)), check(std::move(c)) {}
    std::string name;
    std::function<void()> prepare;
    std::function<void()> run;
    std::function<bool()> check;
    bool single = false;  // one call per batch (the slow scalar reference)
    std::vector<double> seconds;  // per round: seconds per call
};

struct Summary {
    double median, low, high;  // median and interquartile range
};

Summary Summarize(const std::vector<double>& values) {
    return {Quantile(values, 0.5), Quantile(values, 0.25), Quantile(values, 0.75)};
}

std::vector<double> RoundRatios(const Method& a, const Method& b) {
    std::vector<double> ratios;
    for (size_t r = 0; r < a.seconds.size(); ++r) ratios.push_back(a.seconds[r] / b.seconds[r]);
    return ratios;
}

struct Verdict {
    std::string what;
    double median;
    double limit;
};

std::vector<Verdict> verdicts;

void PrintRatio(const char* label, const Method& a, const Method& b, double limit = 0) {
    const Summary s = Summarize(RoundRatios(a, b));
    std::printf("    %-22s %7.3f  [%.3f .. %.3f]%s\n", label, s.median, s.low, s.high,
                limit > 0 ? (s.median <= limit ? "  target met" : "  TARGET MISSED") : "");
    if (limit > 0) verdicts.push_back({label, s.median, limit});
}

}  // namespace

int main(int argc, char** argv) {
    int rounds = 31;
    double batchMs = 2.0;
    if (argc > 1 && std::atoi(argv[1]) > 0) rounds = std::atoi(argv[1]);
    if (argc > 2 && std::atof(argv[2]) > 0) batchMs = std::atof(argv[2]);

    const RescaleLevel best = SupportedRescaleLevel();
    std::vector<RescaleLevel> levels;
    for (RescaleLevel level : {RescaleLevel::Avx2, RescaleLevel::Ssse3, RescaleLevel::Sse2}) {
        if (static_cast<int>(level) <= static_cast<int>(best)) levels.push_back(level);
    }
    std::printf("rescale_bench: %u-bit build, best kernel level %s; %d rounds, batches of about %.1f ms;\n"
                "times are medians in microseconds per picture [interquartile range]; ratios are taken\n"
                "within each round (ours / theirs: below 1 is faster); step = the decoder's whole step\n",
                static_cast<unsigned>(sizeof(void*) * 8), LevelName(best), rounds, batchMs);
#if defined(RMVB_BENCH_LIBYUV)
    std::printf("libyuv: I420Scale with kFilterBilinear on its own buffers (chroma (w+1)/2)\n");
#endif
    bool allSame = true;
    std::string results;  // printed at the end for tools/bench.sh
    for (const Case& c : kCases) {
        PictureGeometry from{}, to{};
        if (!DescribePicture(c.sW, c.sH, &from) || !DescribePicture(c.dW, c.dH, &to)) return 1;
        const std::vector<uint8_t> pristine = Noise(from.usedBytes, c.sW * 31 + c.dW);
        std::vector<uint8_t> expected(to.usedBytes, 0);
        if (!RescalePictureReference(pristine.data(), c.sW, c.sH, expected.data(), c.dW, c.dH)) return 1;
        const auto planesMatch = [&](const uint8_t* picture) {
            for (const PlaneGeometry& plane : to.planes) {
                const size_t bytes = size_t{plane.width} * plane.height;
                if (std::memcmp(picture + plane.offset, expected.data() + plane.offset, bytes) != 0) return false;
            }
            return true;
        };

        // The decoder's buffers: 2 bytes per pixel of the larger picture, as Open sizes them.
        const size_t frameBytes = 2 * std::max(size_t{c.sW} * c.sH, size_t{c.dW} * c.dH);
        std::vector<Method> methods;
        std::vector<Bytes> storage;  // buffers the methods own; kept alive for the case
        storage.reserve(32);
        const auto buffer = [&](size_t bytes) -> Bytes& {
            storage.emplace_back(bytes);
            return storage.back();
        };
        PictureRescaler rescaler;
        if (!rescaler.Reserve(c.sW, c.sH, c.dW, c.dH)) return 1;
        for (const RescaleLevel level : levels) {
            Bytes& source = buffer(from.usedBytes);
            Bytes& destination = buffer(to.usedBytes);
            methods.push_back({LevelName(level),
                               [&source, &pristine] { WriteSource(source.data(), pristine); },
                               [&, level] {
                                   SetRescaleLevel(level);
                                   rescaler.RescalePicture(source.data(), c.sW, c.sH, destination.data(), c.dW,
                                                           c.dH);
                               },
                               [&destination, planesMatch] { return planesMatch(destination.data()); }});
        }
        for (const RescaleLevel level : levels) {
            Bytes& frame = buffer(frameBytes);
            Bytes& scratch = buffer(frameBytes);
            BlackPicture(frame.data(), c.dW, c.dH);
            BlackPicture(scratch.data(), c.dW, c.dH);
            methods.push_back({std::string("step-") + LevelName(level),
                               [&frame, &pristine] { WriteSource(frame.data(), pristine); },
                               [&, level] {
                                   SetRescaleLevel(level);
                                   rescaler.RescaleInPlace(frame.data(), scratch.data(), frameBytes, c.sW, c.sH,
                                                           c.dW, c.dH);
                               },
                               [&frame, planesMatch] { return planesMatch(frame.data()); }});
        }
        {
            Bytes& source = buffer(from.usedBytes);
            Bytes& destination = buffer(to.usedBytes);
            Method reference{"ref",
                             [&source, &pristine] { WriteSource(source.data(), pristine); },
                             [&] {
                                 RescalePictureReference(source.data(), c.sW, c.sH, destination.data(), c.dW, c.dH);
                             },
                             [&destination, planesMatch] { return planesMatch(destination.data()); }};
            reference.single = true;
            methods.push_back(reference);
        }
        {
            Bytes& source = buffer(from.usedBytes);
            Bytes& picture = buffer(to.usedBytes);
            Bytes& destination = buffer(to.usedBytes);
            std::memcpy(picture.data(), expected.data(), expected.size());
            methods.push_back({"memcpy",
                               [&source, &pristine] { WriteSource(source.data(), pristine); },
                               [&picture, &destination] {
                                   std::memcpy(destination.data(), picture.data(), destination.size());
                               },
                               [&destination, planesMatch] { return planesMatch(destination.data()); }});
        }
        methods.push_back({"clock", [] {}, ClockChain, [] { return true; }});
#if defined(RMVB_BENCH_LIBYUV)
        const int sCW = int(c.sW + 1) / 2, sCH = int(c.sH + 1) / 2, dCW = int(c.dW + 1) / 2, dCH = int(c.dH + 1) / 2;
        const std::vector<uint8_t> yuvPristine = Noise(size_t(c.sW) * c.sH + 2 * size_t(sCW) * sCH, 5);
        Bytes& yuvSource = buffer(yuvPristine.size());
        Bytes& yuvDestination = buffer(size_t(c.dW) * c.dH + 2 * size_t(dCW) * dCH);
        methods.push_back(
            {"libyuv", [&yuvSource, &yuvPristine] { WriteSource(yuvSource.data(), yuvPristine); },
             [&] {
                 const uint8_t* sy = yuvSource.data();
                 const uint8_t* su = sy + size_t(c.sW) * c.sH;
                 const uint8_t* sv = su + size_t(sCW) * sCH;
                 uint8_t* dy = yuvDestination.data();
                 uint8_t* du = dy + size_t(c.dW) * c.dH;
                 uint8_t* dv = du + size_t(dCW) * dCH;
                 libyuv::I420Scale(sy, int(c.sW), su, sCW, sv, sCW, int(c.sW), int(c.sH), dy, int(c.dW), du, dCW, dv,
                                   dCW, int(c.dW), int(c.dH), libyuv::kFilterBilinear);
             },
             [] { return true; }});
#endif

        // Calls per batch, from one warm-up call of the best level.
        for (Method& m : methods) {
            m.prepare();
            m.run();
        }
        methods[0].prepare();
        const auto warmStart = Clock::now();
        methods[0].run();
        const double estimate = std::max(1e-7, std::chrono::duration<double>(Clock::now() - warmStart).count());
        const int calls = std::max(1, std::min(4096, int(batchMs / 1000.0 / estimate)));

        for (int round = 0; round < rounds; ++round) {
            for (size_t k = 0; k < methods.size(); ++k) {
                Method& m = methods[(k + size_t(round)) % methods.size()];
                const int n = m.single ? 1 : calls;
                double total = 0;
                for (int i = 0; i < n; ++i) {
                    m.prepare();
                    const auto start = Clock::now();
                    m.run();
                    total += std::chrono::duration<double>(Clock::now() - start).count();
                }
                m.seconds.push_back(total / n);
            }
        }
        SetRescaleLevel(best);

        char name[40];
        std::snprintf(name, sizeof name, "%ux%u->%ux%u", c.sW, c.sH, c.dW, c.dH);
        std::printf("\n%s  (%d calls per batch)\n", name, calls);
        const auto find = [&](const std::string& n) -> const Method* {
            for (const Method& m : methods) {
                if (m.name == n) return &m;
            }
            return nullptr;
        };
        for (const Method& m : methods) {
            const Summary s = Summarize(m.seconds);
            const bool same = m.check();
            allSame = allSame && same;
            if (m.name == "clock") {
                std::printf("  %-11s %10.1f us  [%.1f .. %.1f]  (the clock chain)\n", m.name.c_str(), s.median * 1e6,
                            s.low * 1e6, s.high * 1e6);
            } else {
                std::printf("  %-11s %10.1f us  [%.1f .. %.1f]  %8.1f MP/s  %s\n", m.name.c_str(), s.median * 1e6,
                            s.low * 1e6, s.high * 1e6, double(c.dW) * c.dH / 1e6 / s.median,
                            m.name == "libyuv" ? "" : (same ? "same" : "MISMATCH"));
            }
            // The median time, and the median of the time over the clock chain's in each round.
            char line[128];
            std::snprintf(line, sizeof line, "RESULT %s %s %.3f %.5f\n", name, m.name.c_str(), s.median * 1e6,
                          Summarize(RoundRatios(m, *find("clock"))).median);
            results += line;
        }
        const Method* memcpyMethod = find("memcpy");
        const Method* reference = find("ref");
        for (const RescaleLevel level : levels) {
            const std::string level_name = LevelName(level);
            const Method* alone = find(level_name);
            const Method* step = find("step-" + level_name);
            PrintRatio((level_name + "/ref").c_str(), *alone, *reference);
            PrintRatio((level_name + "/memcpy").c_str(), *alone, *memcpyMethod,
                       level == RescaleLevel::Avx2 ? 3.0 : 0.0);
            PrintRatio(("step-" + level_name + "/" + level_name).c_str(), *step, *alone, 1.15);
#if defined(RMVB_BENCH_LIBYUV)
            PrintRatio((level_name + "/libyuv").c_str(), *alone, *find("libyuv"),
                       level == RescaleLevel::Sse2 || level == RescaleLevel::Ssse3 ? 0.7 : 0.0);
#endif
        }
        std::fflush(stdout);
    }
    std::printf("\n%s", results.c_str());
    int missed = 0;
    for (const Verdict& v : verdicts) missed += v.median > v.limit ? 1 : 0;
    std::printf("\ntargets on the medians: %d of %d met%s\n", int(verdicts.size()) - missed, int(verdicts.size()),
                allSame ? "; every level's own output matches the reference" : "; OUTPUT MISMATCH");
    return allSame ? 0 : 1;
}
