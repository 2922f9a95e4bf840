// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rmhost/timeline_plan.h"

#include <algorithm>
#include <cmath>

#include "tools/rm/packet_reader.h"
#include "tools/rm/rm_error.h"
#include "tools/rm/video_frames.h"

namespace rmhost {
namespace {

// The mean frame period (ms) of sorted, distinct times: each step counted in whole periods of
// the estimate so far, so frames lost on the way do not lower the rate. The first estimate is
// a short step (the first quarter's largest): most steps between frames that arrived are one.
double MeanPeriod(const std::vector<uint32_t>& t) {
    std::vector<uint32_t> steps;
    for (size_t i = 1; i < t.size(); ++i) steps.push_back(t[i] - t[i - 1]);
    std::nth_element(steps.begin(), steps.begin() + ptrdiff_t(steps.size() / 4), steps.end());
    double period = steps[steps.size() / 4];
    uint64_t periods = 0;
    for (size_t i = 1; i < t.size(); ++i) {
        periods += uint64_t(std::max<long long>(1, std::llround((t[i] - t[i - 1]) / period)));
        period = double(t[i] - t[0]) / double(periods);
    }
    return period;
}

// The exact rate nearest `rate` among whole rates, the 1000/1001 family and halves, within
// `tolerance` (relative); else the rate in thousandths.
double ExactRate(double rate, double tolerance) {
    const double candidates[] = {std::round(rate), std::round(rate * 1.001) / 1.001, std::round(rate * 2) / 2};
    for (double candidate : candidates) {
        if (candidate > 0 && std::fabs(candidate - rate) <= tolerance * rate) return candidate;
    }
    const double thousandths = std::round(rate * 1000) / 1000;
    return thousandths > 0 ? thousandths : rate;
}

}  // namespace

RateChoice ChooseFrameRate(double declared, const std::vector<uint32_t>& timesMs) {
    RateChoice choice;
    choice.declaredDamaged = declared > kFastestFrameRate;
    const bool trusted = declared >= 0.01 && declared <= kFastestFrameRate;
    std::vector<uint32_t> t = timesMs;
    std::sort(t.begin(), t.end());
    t.erase(std::unique(t.begin(), t.end()), t.end());
    if (t.size() < 2) {
        choice.perSecond = trusted ? declared : 25;
        return choice;
    }
    const double shown = 1000 / MeanPeriod(t);
    // Times carry whole milliseconds: over their span they place the rate to about 1 ms in it.
    const double tolerance = 1.5 / double(t.back() - t.front()) + 2e-4;
    if (trusted && std::fabs(declared - shown) <= tolerance * shown) {
        choice.perSecond = declared;
        return choice;
    }
    choice.perSecond = ExactRate(shown, tolerance);
    choice.fromTimes = true;
    return choice;
}

std::vector<uint32_t> ConfirmedReach(const std::vector<uint32_t>& timesMs) {
    std::vector<uint32_t> reach(timesMs.size(), 0);
    uint32_t confirmed = 0;
    for (size_t i = 0; i < timesMs.size(); ++i) {
        if (i + kConfirmingPackets < timesMs.size()) {
            const auto behind = timesMs.begin() + ptrdiff_t(i);
            confirmed = std::max(confirmed, *std::min_element(behind, behind + ptrdiff_t(kConfirmingPackets) + 1));
        }
        reach[i] = confirmed;
    }
    return reach;
}

TimelinePlan PlanTimeline(const rm::RmFile& file, const rm::MediaProperties* video, const rm::MediaProperties* audio,
                          double declaredRate) {
    std::vector<uint32_t> frameTimes, audioTimes;
    rm::PacketReader reader(file);
    rm::VideoFrameAssembler assembler;
    std::vector<rm::VideoFrame> frames;
    rm::Packet packet;
    try {
        while (reader.Next(packet)) {
            if (video != nullptr && packet.streamNumber == video->streamNumber) {
                frames.clear();
                assembler.AddPacket(packet.payload, packet.payloadSize, packet.timeMs, packet.keyframe, frames);
                for (const rm::VideoFrame& frame : frames) frameTimes.push_back(frame.timeMs);
            } else if (audio != nullptr && packet.streamNumber == audio->streamNumber) {
                audioTimes.push_back(packet.timeMs);
            }
        }
    } catch (const rm::RmError&) {
        // The decode meets the same fault and reports it.
    }
    TimelinePlan plan;
    plan.rate = ChooseFrameRate(declaredRate, frameTimes);
    plan.videoReachMs = ConfirmedReach(frameTimes);
    plan.audioReachMs = ConfirmedReach(audioTimes);
    return plan;
}

}  // namespace rmhost
