// SPDX-License-Identifier: LGPL-2.1-or-later
// rvenc: RealVideo 3.0 / 4.0 streams of real pictures for the tests (see README).
#include <cstdio>

#include "tools/rvenc/encoder.h"

int main(int argc, char** argv) {
    rvenc::Options options;
    const std::string problem = rvenc::ParseOptions(argc, argv, options);
    if (options.help) {
        std::fputs(rvenc::Usage(), stdout);
        return 0;
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "rvenc: %s (see rvenc --help)\n", problem.c_str());
        return 1;
    }
    return rvenc::Encode(options);
}
