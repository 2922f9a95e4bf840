// SPDX-License-Identifier: LGPL-2.1-or-later
// Which picture is coded how and in which order: a key picture every `gop` pictures and at
// every size change, up to `bframes` B pictures between references (never across a key
// picture, since a size change must start afresh), the file in decode order.
#pragma once

#include <vector>

#include "tools/rvenc/macroblock_coder.h"

namespace rvenc {

struct SizeChange {
    int frame = 0;
    int width = 0, height = 0;
};

struct PlannedPicture {
    int display = 0;  // index in the source
    PictureType type = PictureType::I;
    int width = 0, height = 0;
};

std::vector<PlannedPicture> PlanPictures(int frames, int gop, int bframes, int width, int height,
                                         const std::vector<SizeChange>& changes);

}  // namespace rvenc
