// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rvenc/filter_facts.h"

#include <cstdlib>

namespace rvenc {
namespace {

// The decoders' inter type with a 16x16 prediction and its DCs in a block of their own (rvenc
// does not code it).
constexpr uint8_t kPMix16x16 = 11;

bool Differs(const MotionVector& a, const MotionVector& b) { return std::abs(a.x - b.x) > 3 || std::abs(a.y - b.y) > 3; }

// The forward vector of the 8x8 block at (bx, by), as the decoder keeps it: P macroblocks have
// one per block, B macroblocks one for all four.
MotionVector BlockVector(const PictureState& s, int bx, int by) {
    const int w = s.source->MbWidth();
    if (s.type == PictureType::P) return s.blockVectors[size_t(by * 2 * w + bx)];
    return s.vectors[size_t(by / 2 * w + bx / 2)];
}

// What the decoder gives each macroblock of a P or B picture as it decodes it: its motion
// edges and coded luma blocks. The 3.0 decoder also marks, on both sides of a macroblock edge,
// the blocks next to a motion edge, and inside the macroblock the ones before its middle edges.
void InterDeblock(const PictureState& s, FilterFacts& f) {
    const int w = f.mbWidth;
    for (int index = 0; index < f.mbWidth * f.mbHeight; ++index) {
        MotionEdges e = MotionEdgesOf(s, index);
        if (!s.rv40) {
            e.vertical = uint16_t(e.vertical | (e.vertical & 0x4444) >> 1);
            e.horizontal = uint16_t(e.horizontal | (e.horizontal & 0x0F00) >> 4);
            if (index % w) f.deblock[size_t(index - 1)] |= uint16_t((e.vertical & 0x1111) << 3);
            if (index - s.sliceStarts[size_t(index)] >= w) f.deblock[size_t(index - w)] |= uint16_t((e.horizontal & 0xF) << 12);
        }
        f.deblock[size_t(index)] = uint16_t(e.vertical | e.horizontal | f.lumaCoded[size_t(index)]);
    }
}

}  // namespace

MotionEdges MotionEdgesOf(const PictureState& s, int index) {
    const int w = s.source->MbWidth(), mbX = index % w, mbY = index / w;
    MotionEdges e;
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) {
            const int bx = mbX * 2 + i, by = mbY * 2 + j;
            const MotionVector v = BlockVector(s, bx, by);
            if (bx > 0 && Differs(v, BlockVector(s, bx - 1, by))) e.vertical = uint16_t(e.vertical | 0x11u << (j * 8 + i * 2));
            if (by > 0 && Differs(v, BlockVector(s, bx, by - 1))) e.horizontal = uint16_t(e.horizontal | 0x03u << (j * 8 + i * 2));
        }
    // The row above belongs to another slice.
    if (index - s.sliceStarts[size_t(index)] < w) e.horizontal &= uint16_t(~0x000Fu);
    return e;
}

FilterFacts GatherFilterFacts(const PictureState& s) {
    FilterFacts f;
    f.mbWidth = s.source->MbWidth();
    f.mbHeight = s.source->MbHeight();
    const size_t count = size_t(f.mbWidth) * size_t(f.mbHeight);
    f.deblock.assign(count, 0xFFFF);  // intra pictures: every edge
    f.lumaCoded.resize(count);
    f.chromaCoded.resize(count);
    f.quants = s.quants;
    f.intra.resize(count);
    f.separateDc.resize(count);
    for (size_t i = 0; i < count; ++i) {
        f.lumaCoded[i] = uint16_t(s.codedBlocks[i]);
        f.chromaCoded[i] = uint8_t(s.codedBlocks[i] >> 16);
        f.intra[i] = s.types[i] == kIntra4x4 || s.types[i] == kIntra16x16;
        f.separateDc[i] = s.types[i] == kIntra16x16 || s.types[i] == kPMix16x16;
    }
    if (s.type != PictureType::I) InterDeblock(s, f);
    return f;
}

}  // namespace rvenc
