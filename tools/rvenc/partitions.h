// SPDX-License-Identifier: LGPL-2.1-or-later
// The shapes a P macroblock's motion may take (one vector; two halves, 4.0 only; four 8x8
// quarters), the vector the decoders predict for each part from the 8x8 vectors around it, and
// the choice of shape by a search per part.
#pragma once

#include "tools/rvenc/macroblock_coder.h"
#include "tools/rvenc/motion.h"

namespace rvenc {

struct Part {
    int block;          // the decoder's 8x8 block number (0-3) of the part's top-left
    int width, height;  // in 8x8 blocks
};

struct Shape {
    MbType type;
    int count;
    Part parts[4];
};

const Shape& ShapeOf(MbType type);

// The vector the decoder predicts for `part` from the 8x8 vectors already in s.blockVectors.
MotionVector PredictPartVector(const PictureState& s, int index, const Part& part);
// Fills the part's 8x8 blocks in s.blockVectors.
void StorePartVector(PictureState& s, int index, const Part& part, MotionVector v);

struct ShapeChoice {
    MbType type = kP16x16;
    MotionVector v[4];  // per part
    int cost = 0;       // luma SAD plus the vectors' bits at the quantiser's price
};

// The cheapest shape for macroblock `index`, `whole` being its 16x16 search; leaves the choice's
// vectors in s.blockVectors.
ShapeChoice ChooseShape(PictureState& s, int index, const Search& whole);

}  // namespace rvenc
