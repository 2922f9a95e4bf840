// SPDX-License-Identifier: LGPL-2.1-or-later
// The 3.0 decoder's loop filter over a whole decoded picture, row by row as the decoder runs
// it: per row first every vertical edge, then every horizontal one, each moving the two samples
// next to the edge by at most the quantiser's limit.
#pragma once

#include "tools/rvenc/filter_facts.h"
#include "tools/rvenc/frame.h"

namespace rvenc {

// `facts` is updated as the decoder updates it (intra macroblocks count as wholly coded).
void FilterRv30(FilterFacts& facts, Frame& picture);

}  // namespace rvenc
