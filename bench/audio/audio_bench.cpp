// Super-block assembly plus de-interleaving, as Decode does it for COOK, ATRC and SIPR, against
// memcpy of the same super-block bytes in the same run. Prints MB/s of super-block bytes and
// the ratio to memcpy. Repeats come from RMVB_BENCH_MS (milliseconds per figure, default 300).
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/byte_copy.h"
#include "audio/sipr_nibbles.h"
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

// Best of five runs, each about budget / 5 long: super-block bytes per second in MB/s.
template <typename Work>
double MeasureMBps(const BenchCase& c, Stream& s, double budgetMs, Work work) {
    double best = 0.0;
    for (int run = 0; run < 5; ++run) {
        uint64_t iterations = 0;
        const Clock::time_point begin = Clock::now();
        double elapsed = 0.0;
        do {
            for (int i = 0; i < 256; ++i) work(c, s);
            iterations += 256;
            elapsed = std::chrono::duration<double>(Clock::now() - begin).count();
        } while (elapsed * 1000.0 < budgetMs / 5);
        best = std::max(best, double(iterations) * s.superBlockSize / elapsed / 1e6);
    }
    return best;
}

}  // namespace

int main() {
    const char* budgetText = std::getenv("RMVB_BENCH_MS");
    const double budgetMs = budgetText != nullptr ? std::max(10.0, std::atof(budgetText)) : 300.0;
    const BenchCase cases[] = {
        {"COOK 16 x 372, sub-packets of 93", Reorder::kSubPackets, 16, 372, 93},
        {"ATRC 16 x 372, sub-packets of 93", Reorder::kSubPackets, 16, 372, 93},
        {"SIPR 96 x 40", Reorder::kSiprNibbles, 96, 40, 0},
    };
    const double targets[] = {3.0, 3.0, 10.0};
    std::printf("%-34s %12s %12s %8s %8s\n", "super-block", "path MB/s", "memcpy MB/s", "ratio", "target");
    uint32_t sink = 0;
    bool allMet = true;
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        Stream stream(cases[i]);
        const double copy = MeasureMBps(cases[i], stream, budgetMs, CopySuperBlock);
        const double path = MeasureMBps(cases[i], stream, budgetMs, AssembleAndReorder);
        const double ratio = copy / path;
        allMet = allMet && ratio <= targets[i];
        std::printf("%-34s %12.0f %12.0f %7.2fx %7.0fx\n", cases[i].name, path, copy, ratio, targets[i]);
        sink += stream.sink;
    }
    std::printf("%s (sink %u)\n", allMet ? "all within target" : "TARGET MISSED", sink);
    return 0;
}
