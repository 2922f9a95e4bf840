// SPDX-License-Identifier: LGPL-2.1-or-later
// The decoders filter every picture they decode (I, P and B), and the filtered picture is
// what they show and what later pictures predict from. The decoder filters each row once the
// row below it is decoded, while intra prediction reads the unfiltered samples above and to
// the left; the filter changes at most three samples past a row's bottom edge, none of which
// prediction reads, so filtering the coded picture afterwards, row by row, gives the same.
#pragma once

#include "tools/rvenc/frame.h"
#include "tools/rvenc/macroblock_coder.h"

namespace rvenc {

// Filters `picture`, the reconstruction of the picture `state` has just coded.
void FilterPicture(const PictureState& state, Frame& picture);

}  // namespace rvenc
