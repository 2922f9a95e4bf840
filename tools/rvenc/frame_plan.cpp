// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rvenc/frame_plan.h"

namespace rvenc {

// Turns a frame count and the size changes into a list of pictures in decode order. The first pass
// settles the size and key flag of every frame; the second holds B pictures back in pending until
// the reference that follows them in display order has been listed.
std::vector<PlannedPicture> PlanPictures(int frames, int gop, int bframes, int width, int height,
                                         const std::vector<SizeChange>& changes) {
    std::vector<int> widths(size_t(frames), width), heights(size_t(frames), height);
    std::vector<bool> key(size_t(frames), false);
    int lastKey = 0;
    for (int i = 0; i < frames; ++i) {
        if (i > 0) {
            widths[size_t(i)] = widths[size_t(i - 1)];
            heights[size_t(i)] = heights[size_t(i - 1)];
        }
        for (const SizeChange& c : changes)
            if (c.frame == i) {
                widths[size_t(i)] = c.width;
                heights[size_t(i)] = c.height;
            }
        const bool changed = i > 0 && (widths[size_t(i)] != widths[size_t(i - 1)] || heights[size_t(i)] != heights[size_t(i - 1)]);
        if (i == 0 || changed || i - lastKey >= gop) {
            key[size_t(i)] = true;
            lastKey = i;
        }
    }
    std::vector<PlannedPicture> plan;
    std::vector<int> pending;
    for (int i = 0; i < frames; ++i) {
        const auto at = [&](int f, PictureType t) { return PlannedPicture{f, t, widths[size_t(f)], heights[size_t(f)]}; };
        // Forcing a reference here empties pending before a key picture or the end. With 6 frames,
        // a gop of 12 and 2 B pictures the display indices come out as 0 3 1 2 5 4.
        const bool lastBeforeKey = i + 1 >= frames || key[size_t(i + 1)];
        if (!key[size_t(i)] && !lastBeforeKey && int(pending.size()) < bframes) {
            pending.push_back(i);
            continue;
        }
        plan.push_back(at(i, key[size_t(i)] ? PictureType::I : PictureType::P));
        for (int b : pending) plan.push_back(at(b, PictureType::B));
        pending.clear();
    }
    return plan;
}

}  // namespace rvenc
