// SPDX-License-Identifier: LGPL-2.1-or-later
// A small deterministic generator shared by the randomized driver and its stand-in codecs, so a
// run is reproduced exactly from its printed seed.
#pragma once

#include <cstdint>

class DriverRng {
public:
    explicit DriverRng(uint32_t seed = 1) : state_(seed != 0 ? seed : 0x9E3779B9u) {}
    uint32_t Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // 0 .. bound - 1 (0 for a bound of 0).
    uint32_t Below(uint32_t bound) { return bound == 0 ? 0 : Next() % bound; }
    // True one time in `chance`.
    bool OneIn(uint32_t chance) { return Below(chance) == 0; }

private:
    uint32_t state_;
};
