// SPDX-License-Identifier: LGPL-2.1-or-later
// A progress line for long files: at most once a second, on one line, ended by the destructor.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>

namespace rmhost {

class ProgressLine {
public:
    // On a console the line is rewritten in place every second; elsewhere (a log, a pipe) a full
    // line goes out every ten seconds.
    ProgressLine(std::FILE* out, bool console, uint32_t durationMs)
        : out_(out), console_(console), durationMs_(durationMs), last_(Clock::now()) {}
    ~ProgressLine() {
        if (shown_ && console_) {
            std::fprintf(out_, "\n");
            std::fflush(out_);
        }
    }
    // Before another message on the same stream: ends a line rewritten in place.
    void Interrupt() {
        if (shown_ && console_ && out_ != nullptr) {
            std::fprintf(out_, "\n");
            shown_ = false;
        }
    }
    void Update(uint32_t packets, uint32_t timeMs) {
        if (out_ == nullptr) return;
        const Clock::time_point now = Clock::now();
        if (now - last_ < std::chrono::seconds(console_ ? 1 : 10)) return;
        last_ = now;
        shown_ = true;
        std::fprintf(out_, "%srmhost: %u packets, %.1f s of %.1f s%s", console_ ? "\r" : "", packets, timeMs / 1000.0,
                     durationMs_ / 1000.0, console_ ? "" : "\n");
        std::fflush(out_);
    }

private:
    using Clock = std::chrono::steady_clock;
    std::FILE* out_;
    bool console_;
    uint32_t durationMs_;
    Clock::time_point last_;
    bool shown_ = false;
};

}  // namespace rmhost
