// SPDX-License-Identifier: LGPL-2.1-or-later
// One picture as its slices: each slice a header and its macroblocks, byte-aligned. Slices
// alternate between the picture's quantiser and the next one up.
#pragma once

#include <cstdint>
#include <vector>

#include "tools/rvenc/frame.h"
#include "tools/rvenc/macroblock_coder.h"

namespace rvenc {

struct PictureJob {
    bool rv40 = true;
    PictureType type = PictureType::I;
    int quant = 6;
    int timeMs = 0;
    int pastMs = 0, futureMs = 0;  // B: the references' times
    int slices = 1;
    bool sizeChanged = true;  // 4.0 P and B pictures
    int sizeIndex = 0, listedSizes = 0;  // 3.0
};

// The largest quantiser an intra slice may carry (the intra code sets end there).
inline constexpr int kLargestIntraQuant = 29, kLargestQuant = 31;

int SliceQuant(const PictureJob& job, int slice);

struct References {
    const Frame* past = nullptr;    // P and B pictures
    const Frame* future = nullptr;  // B pictures
    const std::vector<uint8_t>* futureStill = nullptr;  // the future's macroblocks without motion
};

// Per macroblock: without motion (for the B pictures that follow), and its type.
struct CodedMacroblocks {
    std::vector<uint8_t> still, types;
};

// `recon` receives the decoded picture (of B pictures: where direct mode is used, an estimate).
std::vector<std::vector<uint8_t>> CodePicture(const PictureJob& job, const Frame& source, Frame& recon,
                                              const References& references, CodedMacroblocks& coded);

}  // namespace rvenc
