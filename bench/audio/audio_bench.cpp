// SPDX-License-Identifier: LGPL-2.1-or-later
// Super-block assembly plus de-interleaving, as Decode does it for COOK, ATRC and SIPR, against
// memcpy of the same super-block bytes in the same run. Every round times every case's two
// methods once, round-robin (the order of the two alternating from round to round), so that a
// drift of the machine's speed reaches both sides of a ratio alike; the figures are the medians
// over the rounds, with the spread of the ratio (quartiles, then the extremes), and the target
// verdict is on the median. Before timing, each case's output is checked: SIPR against the
// unit-by-unit reference, COOK and ATRC against the sub-packet order.
// RMVB_BENCH_ROUNDS (default 41) rounds; RMVB_BENCH_MS (default 200) milliseconds per method
// and case over all rounds.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "bench/bench_stats.h"
#include "audio/byte_copy.h"
#include "audio/sipr_nibbles.h"
#include "audio/sipr_reference.h"
#include "audio/subpacket_deinterleave.h"

namespace {

using Clock = std::chrono::steady_clock;

enum class Reorder { kSubPackets, kSiprNibbles };

struct BenchCase {
    const char* name;
    Reorder reorder;
    int32_t rows;
    int32_t frameSize;
    int32_t subPacketSize;
    double target;  // at most this many times memcpy's time
};

// The packets of one super-block, the assembly buffer of twice its size, and a sink the
// optimiser cannot drop.
struct Stream {
    explicit Stream(const BenchCase& c)
        : superBlockSize(c.rows * c.frameSize), packets(size_t(superBlockSize)), buffer(2 * size_t(superBlockSize)) {
        uint32_t x = 12345;
        for (uint8_t& b : packets) {
            x = x * 1103515245u + 12345u;
            b = uint8_t(x >> 16);
        }
    }
    int32_t superBlockSize;
    std::vector<uint8_t> packets;
    std::vector<uint8_t> buffer;
    uint32_t sink = 0;
};

void AssembleAndReorder(const BenchCase& c, Stream& s) {
    uint8_t* start = s.buffer.data();
    const uint8_t* packet = s.packets.data();
    // One packet per row, appended as Decode appends it.
    for (int32_t r = 0; r < c.rows; ++r)
        CopyBytes(start + size_t(r) * c.frameSize, packet + size_t(r) * c.frameSize, size_t(c.frameSize));
    if (c.reorder == Reorder::kSubPackets) {
        DeinterleaveSubPackets(start, start + s.superBlockSize, c.rows, c.frameSize, c.subPacketSize);
        s.sink += start[s.superBlockSize + (s.sink % uint32_t(s.superBlockSize))];
    } else {
        ReorderSiprNibbles(start, s.superBlockSize);
        s.sink += start[s.sink % uint32_t(s.superBlockSize)];
    }
}

void CopySuperBlock(const BenchCase&, Stream& s) {
    std::memcpy(s.buffer.data(), s.packets.data(), size_t(s.superBlockSize));
    s.sink += s.buffer[s.sink % uint32_t(s.superBlockSize)];
}

using Work = void (*)(const BenchCase&, Stream&);

// The path's output against what it must be: SIPR's unit-by-unit reference; for sub-packets,
// output sub-packet j * h + place holds received sub-packet (row, j) with the even rows first.
bool OutputIsRight(const BenchCase& c, Stream& s) {
    AssembleAndReorder(c, s);
    const size_t size = size_t(s.superBlockSize);
    if (c.reorder == Reorder::kSiprNibbles) {
        std::vector<uint8_t> reference = s.packets;
        ReorderSiprNibblesByUnit(reference.data(), s.superBlockSize);
        return std::equal(reference.begin(), reference.end(), s.buffer.begin());
    }
    const size_t step = size_t(c.subPacketSize), n = size_t(c.frameSize / c.subPacketSize), h = size_t(c.rows);
    size_t place = 0;
    for (size_t j = 0; j < n; ++j)
        for (size_t parity = 0; parity < 2; ++parity)
            for (size_t r = parity; r < h; r += 2, ++place)
                if (std::memcmp(&s.buffer[size + place * step], &s.packets[(r * n + j) * step], step) != 0) return false;
    return true;
}

struct Method {
    Work work;
    uint64_t iterations = 1;      // per batch
    std::vector<double> seconds;  // per iteration, one figure per round
};

double TimeBatch(const BenchCase& c, Stream& s, Method& m) {
    const Clock::time_point begin = Clock::now();
    for (uint64_t i = 0; i < m.iterations; ++i) m.work(c, s);
    return std::chrono::duration<double>(Clock::now() - begin).count();
}

// Iterations for a batch of about batchSeconds.
void Calibrate(const BenchCase& c, Stream& s, Method& m, double batchSeconds) {
    m.iterations = 16;
    for (;;) {
        const double elapsed = TimeBatch(c, s, m);
        if (elapsed >= batchSeconds / 4 || m.iterations > (uint64_t(1) << 40)) {
            m.iterations = std::max<uint64_t>(1, uint64_t(double(m.iterations) * batchSeconds / std::max(elapsed, 1e-9)));
            return;
        }
        m.iterations *= 4;
    }
}

double EnvNumber(const char* name, double fallback, double least) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != 0 ? std::max(least, std::atof(text)) : fallback;
}

}  // namespace

int main() {
    const int rounds = int(EnvNumber("RMVB_BENCH_ROUNDS", 41, 3));
    const double budgetMs = EnvNumber("RMVB_BENCH_MS", 200, 10);
    const BenchCase cases[] = {
        {"COOK 16 x 372, sub-packets of 93", Reorder::kSubPackets, 16, 372, 93, 3.0},
        {"ATRC 16 x 384, sub-packets of 96", Reorder::kSubPackets, 16, 384, 96, 3.0},
        {"SIPR 96 x 40 (b 80, bytes)", Reorder::kSiprNibbles, 96, 40, 0, 10.0},
        {"SIPR 6 x 160 (b 20, bytes)", Reorder::kSiprNibbles, 6, 160, 0, 10.0},
        {"SIPR 6 x 152 (b 19, nibbles)", Reorder::kSiprNibbles, 6, 152, 0, 10.0},
        {"SIPR 6 x 232 (b 29, nibbles)", Reorder::kSiprNibbles, 6, 232, 0, 10.0},
        {"SIPR 6 x 296 (b 37, nibbles)", Reorder::kSiprNibbles, 6, 296, 0, 10.0},
    };
    constexpr size_t kCases = sizeof(cases) / sizeof(cases[0]);
    const double batchSeconds = budgetMs / 1000.0 / rounds;

    std::vector<Stream> streams;
    std::vector<Method> paths(kCases), copies(kCases);
    bool allRight = true;
    for (size_t i = 0; i < kCases; ++i) {
        streams.emplace_back(cases[i]);
        paths[i].work = AssembleAndReorder;
        copies[i].work = CopySuperBlock;
        if (!OutputIsRight(cases[i], streams[i])) {
            std::printf("%s: OUTPUT WRONG\n", cases[i].name);
            allRight = false;
        }
        Calibrate(cases[i], streams[i], paths[i], batchSeconds);
        Calibrate(cases[i], streams[i], copies[i], batchSeconds);
    }
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < kCases; ++i) {
            Method* order[2] = {&paths[i], &copies[i]};
            if (round % 2 != 0) std::swap(order[0], order[1]);
            for (Method* m : order) m->seconds.push_back(TimeBatch(cases[i], streams[i], *m) / double(m->iterations));
        }
    }

    std::printf("%d rounds, medians; ratio = path time / memcpy time of the same bytes\n", rounds);
    std::printf("%-34s %10s %11s %7s %15s %15s %7s\n", "super-block", "path MB/s", "memcpy MB/s", "ratio",
                "quartiles", "range", "target");
    uint32_t sink = 0;
    bool allMet = true;
    for (size_t i = 0; i < kCases; ++i) {
        std::vector<double> ratios;
        for (int r = 0; r < rounds; ++r) ratios.push_back(paths[i].seconds[size_t(r)] / copies[i].seconds[size_t(r)]);
        const double bytes = double(streams[i].superBlockSize);
        const double ratio = Quantile(ratios, 0.5);
        const bool met = ratio <= cases[i].target;
        allMet = allMet && met;
        char quartiles[32], range[32];
        std::snprintf(quartiles, sizeof quartiles, "%.2f-%.2f", Quantile(ratios, 0.25), Quantile(ratios, 0.75));
        std::snprintf(range, sizeof range, "%.2f-%.2f", Quantile(ratios, 0.0), Quantile(ratios, 1.0));
        std::printf("%-34s %10.0f %11.0f %6.2fx %15s %15s %6.0fx%s\n", cases[i].name,
                    bytes / Quantile(paths[i].seconds, 0.5) / 1e6, bytes / Quantile(copies[i].seconds, 0.5) / 1e6,
                    ratio, quartiles, range, cases[i].target, met ? "" : " missed");
        sink += streams[i].sink;
    }
    std::printf("%s%s (sink %u)\n", allMet ? "all medians within target" : "TARGET MISSED",
                allRight ? "" : ", OUTPUT WRONG", sink);
    return allRight ? 0 : 1;
}
