// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rvenc/loop_filter.h"

#include "tools/rvenc/filter_facts.h"
#include "tools/rvenc/rv30_loop_filter.h"
#include "tools/rvenc/rv40_loop_filter.h"

namespace rvenc {

// Gathers the per-macroblock facts the filter needs from the coded picture's state, then runs the
// 4.0 or 3.0 filter on the picture.
void FilterPicture(const PictureState& state, Frame& picture) {
    FilterFacts facts = GatherFilterFacts(state);
    if (state.rv40)
        FilterRv40(facts, picture);
    else
        FilterRv30(facts, picture);
}

}  // namespace rvenc
