// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tests/video/rescaler/rescaler_test_support.h"

#include "video/rescaler/rescale_plan.h"

// Turns path values into names and kernel levels, and supplies the buffers, masks and noise that
// picture comparisons need. SelectPath changes the level through SetRescaleLevel and reports
// success when the level handed back equals the one requested. GuardsHold has to be given the fill
// value the buffer was built with.
std::string PathName(RescalePath path) {
    switch (path) {
    case RescalePath::Reference: return "Reference";
    case RescalePath::FastC: return "FastC";
    case RescalePath::FastSse2: return "FastSse2";
    case RescalePath::FastSsse3: return "FastSsse3";
    case RescalePath::FastAvx2: return "FastAvx2";
    }
    return "Unknown";
}

// Reference returns true without touching the level, so whatever an earlier call set stays in
// force.
bool SelectPath(RescalePath path) {
    switch (path) {
    case RescalePath::Reference: return true;
    case RescalePath::FastC: return SetRescaleLevel(RescaleLevel::C) == RescaleLevel::C;
    case RescalePath::FastSse2: return SetRescaleLevel(RescaleLevel::Sse2) == RescaleLevel::Sse2;
    case RescalePath::FastSsse3: return SetRescaleLevel(RescaleLevel::Ssse3) == RescaleLevel::Ssse3;
    case RescalePath::FastAvx2: return SetRescaleLevel(RescaleLevel::Avx2) == RescaleLevel::Avx2;
    }
    return false;
}

GuardedBuffer::GuardedBuffer(size_t bytes, uint8_t fill) : storage_(bytes + 2 * kGuardBytes, fill), bytes_(bytes) {}

bool GuardedBuffer::GuardsHold(uint8_t fill) const {
    for (size_t i = 0; i < kGuardBytes; ++i) {
        // With 100 data bytes the rear guard starts at index 164.
        if (storage_[i] != fill || storage_[kGuardBytes + bytes_ + i] != fill) return false;
    }
    return true;
}

std::vector<uint8_t> PlaneMask(uint32_t width, uint32_t height) {
    PictureGeometry geometry{};
    // A size DescribePicture rejects yields an empty mask.
    if (!DescribePicture(width, height, &geometry)) return {};
    std::vector<uint8_t> mask(geometry.usedBytes, 0);
    for (const PlaneGeometry& plane : geometry.planes) {
        for (size_t i = 0; i < size_t{plane.width} * plane.height; ++i) mask[plane.offset + i] = 1;
    }
    return mask;
}

std::vector<uint8_t> NoiseBytes(size_t count, uint32_t seed) {
    std::vector<uint8_t> bytes(count);
    uint32_t state = seed * 2654435761u + 12345u;
    for (uint8_t& b : bytes) {
        state = state * 1664525u + 1013904223u;
        // The top byte is taken because the low bits of such a generator repeat after short
        // periods.
        b = static_cast<uint8_t>(state >> 24);
    }
    return bytes;
}
