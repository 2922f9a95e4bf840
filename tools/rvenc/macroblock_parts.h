// SPDX-License-Identifier: LGPL-2.1-or-later
// The pieces every kind of macroblock is coded with: the neighbours the decoder counts as
// decoded, the quantiser steps, residual blocks and their reconstruction (what the decoder makes
// of the levels), and the levels in the stream.
#pragma once

#include <cstddef>
#include <cstdint>

#include "tools/rvenc/bit_writer.h"
#include "tools/rvenc/code_books.h"
#include "tools/rvenc/macroblock_coder.h"

namespace rvenc {

struct Neighbours {
    bool left, top, topRight, topLeft;
};

// Decoded macroblocks of the same slice.
Neighbours Available(const PictureState& s, int index);

// The component-wise median the decoders predict vectors with.
inline MotionVector Median(const MotionVector& a, const MotionVector& b, const MotionVector& c) {
    const auto mid = [](int x, int y, int z) { return x > y ? (y > z ? y : (x > z ? z : x)) : (x > z ? x : (y > z ? z : y)); };
    return {mid(a.x, b.x, c.x), mid(a.y, b.y, c.y)};
}

struct Steps {
    int lumaAc, lumaDc, chromaDc, chromaAc;
};

Steps StepsFor(const PictureState& s);

// The levels of one macroblock and its pattern of coded blocks.
struct MbLevels {
    int dc[16] = {};
    int luma[16][16] = {};
    int chroma[8][16] = {};
    uint32_t cbp = 0;
};

// src - pred of one 4x4 block, transformed.
void Residual(const uint8_t* src, ptrdiff_t srcStride, const uint8_t* pred, ptrdiff_t predStride, double coef[16]);
bool AnyAfterFirst(const int levels[16]);

// Quantises the residual of the 4x4 block at `dst` (its prediction already there) into `levels`
// and, when any level is set, adds what the decoder makes of them; returns whether it did.
bool CodeResidual(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dst, ptrdiff_t dstStride, int dcStep, int acStep,
                  double deadzone, int levels[16]);

// The chroma blocks of a macroblock whose prediction is in place: their levels and pattern bits.
void Chroma(const Frame& src, Frame& dst, int mbX, int mbY, const Steps& st, double deadzone, MbLevels& m);
// One chroma block (plane 0 U, 1 V; block 0-3 in raster order).
void ChromaBlock(const Frame& src, Frame& dst, int mbX, int mbY, int plane, int block, const Steps& st,
                 double deadzone, MbLevels& m);

enum class LumaKind { Inter, Intra4x4, Intra16x16 };

// The pattern, then the coded blocks in the decoder's order: DC block, luma, U, V.
void WriteLevels(BitWriter& out, const CoefficientCodes& codes, LumaKind kind, MbLevels& m);

}  // namespace rvenc
