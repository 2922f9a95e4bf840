// SPDX-License-Identifier: LGPL-2.1-or-later
// What the packet times say before anything is decoded: the rate the pictures run at, and how
// far each stream's times are confirmed by the packets behind them. Writers store frame rates
// badly (only the whole part, 0 below one per second), and one damaged packet time must not
// make the outputs fill minutes of repeats or silence.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/rm/rm_file.h"

namespace rmhost {

// A declared rate beyond this is a damaged field: no video stream runs that fast.
constexpr double kFastestFrameRate = 1000;
// A time is confirmed when this many packets of its stream behind it do not fall back before it.
constexpr size_t kConfirmingPackets = 2;

struct RateChoice {
    double perSecond = 25;         // the outputs' frame rate
    bool fromTimes = false;        // the declared rate was not trusted or the times disagreed
    bool declaredDamaged = false;  // the declared rate lies beyond kFastestFrameRate
};

// The frame rate for frames at these times (milliseconds, any order): the declared one when it
// is trusted (0.01 to kFastestFrameRate) and the times agree with it; otherwise the rate
// the times show, as an exact ratio where one fits (30000/1001, 25/2, ...). Fewer than two
// distinct times show no rate: the declared one then, or 25 per second.
RateChoice ChooseFrameRate(double declared, const std::vector<uint32_t>& timesMs);

// For each time of a stream (in file order), the latest time confirmed once it is read: the
// earliest of it and the kConfirmingPackets times behind it, never less than the one before.
// A stream's last times have too few behind them and confirm nothing new.
std::vector<uint32_t> ConfirmedReach(const std::vector<uint32_t>& timesMs);

struct TimelinePlan {
    RateChoice rate;
    std::vector<uint32_t> videoReachMs;  // by frame, in the order the frames are assembled
    std::vector<uint32_t> audioReachMs;  // by packet of the audio stream
};

// Reads the packets of the two streams (either may be null) once, quietly: damage is reported
// by the decode that follows. A file that cannot be read to its end is planned from what was read.
TimelinePlan PlanTimeline(const rm::RmFile& file, const rm::MediaProperties* video, const rm::MediaProperties* audio,
                          double declaredRate);

}  // namespace rmhost
