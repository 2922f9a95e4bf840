// SPDX-License-Identifier: LGPL-2.1-or-later
// The frame rate a video stream runs at: the one its format declares, or 25 per second when the
// declaration is missing, below 0.01 or not a number. The decoder times its pictures by it and
// the tools write it into their outputs, so both agree.
#pragma once

inline double StreamFrameRate(double declared) {
    // Written as "at least" so that a rate that is not a number also gets the default.
    return declared >= 0.01 ? declared : 25.0;
}
