// A progress line for long files: at most once a second, on one line, ended by the destructor.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace rmhost {

class ProgressLine {
public:
    ProgressLine(std::FILE* out, uint32_t durationMs) : out_(out), durationMs_(durationMs), last_(Clock::now()) {}
    ~ProgressLine() {
        if (shown_) std::fprintf(out_, "\n");
    }
    void Update(uint32_t packets, uint32_t timeMs) {
        if (out_ == nullptr) return;
        const Clock::time_point now = Clock::now();
        if (now - last_ < std::chrono::seconds(1)) return;
        last_ = now;
        shown_ = true;
        std::fprintf(out_, "\rrmhost: %u packets, %.1f s of %.1f s", packets, timeMs / 1000.0, durationMs_ / 1000.0);
        std::fflush(out_);
    }

private:
    using Clock = std::chrono::steady_clock;
    std::FILE* out_;
    uint32_t durationMs_;
    Clock::time_point last_;
    bool shown_ = false;
};

}  // namespace rmhost
