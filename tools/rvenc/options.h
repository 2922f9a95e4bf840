// SPDX-License-Identifier: LGPL-2.1-or-later
// rvenc's command line.
#pragma once

#include <string>
#include <vector>

#include "tools/rvenc/frame_plan.h"

namespace rvenc {

struct Options {
    std::string input, output;
    std::string recon;  // optional: the reconstruction, in display order, each picture at its size
    bool rv40 = true;
    int quant = 6;  // below both loop filters' thresholds (4.0 filters from 8 on)
    int gop = 30;
    int bframes = 0;
    int slices = 1;
    std::vector<SizeChange> resizes;
    bool help = false;
};

const char* Usage();

// Empty on success, else one line naming the bad argument.
std::string ParseOptions(int argc, char** argv, Options& options);

}  // namespace rvenc
