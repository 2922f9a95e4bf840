// SPDX-License-Identifier: LGPL-2.1-or-later
// The decoders filter every picture they decode (I, P and B), and the filtered picture is
// what they show and what later pictures predict from. A decoder filters a row of macroblocks
// once the row below it is decoded, so intra prediction sees unfiltered samples: filtering row
// r changes rows r - 1 to r + 1 only, and the macroblocks decoded after it (row r + 2 on) read
// no more of them than the last line of row r + 1, which that filtering leaves alone. Filtering
// the coded picture afterwards, row by row, therefore gives the decoder's picture. The filter
// knows nothing of slices: it filters their edges like any other (see filter_facts.h).
#pragma once

#include "tools/rvenc/frame.h"
#include "tools/rvenc/macroblock_coder.h"

namespace rvenc {

// Filters `picture`, the reconstruction of the picture `state` has just coded.
void FilterPicture(const PictureState& state, Frame& picture);

}  // namespace rvenc
