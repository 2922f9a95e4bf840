// SPDX-License-Identifier: LGPL-2.1-or-later
// The 4.0 decoder's loop filter over a whole decoded picture, row by row as the decoder runs
// it: the edges of coded blocks and of motion edges, more strongly at the edges of intra
// macroblocks, with strengths from the quantiser.
#pragma once

#include "tools/rvenc/filter_facts.h"
#include "tools/rvenc/frame.h"

namespace rvenc {

// `facts` is updated as the decoder updates it (intra macroblocks count as wholly coded).
void FilterRv40(FilterFacts& facts, Frame& picture);

}  // namespace rvenc
