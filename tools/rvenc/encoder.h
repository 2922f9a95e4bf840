// SPDX-License-Identifier: LGPL-2.1-or-later
// The whole run: source pictures in, a RealMedia file out.
#pragma once

#include "tools/rvenc/options.h"

namespace rvenc {

// The exit status: 0 written, 1 bad input or output (named on stderr).
int Encode(const Options& options);

}  // namespace rvenc
