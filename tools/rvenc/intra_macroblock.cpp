// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rvenc/intra_macroblock.h"

#include <cstring>

#include "tools/rvenc/code_books.h"
#include "tools/rvenc/format_tables.h"
#include "tools/rvenc/intra4x4_prediction.h"
#include "tools/rvenc/intra_mode_coder.h"
#include "tools/rvenc/intra_prediction.h"
#include "tools/rvenc/macroblock_parts.h"
#include "tools/rvenc/transform.h"

namespace rvenc {
namespace {

// 16x16 intra luma: the 16 DCs go through their own block; each 4x4 block keeps its AC.
void IntraLuma(const Plane& src, Plane& dst, int x0, int y0, const Steps& st, MbLevels& m) {
    // dst must already hold the prediction of the whole macroblock. The blocks are visited twice
    // because the sixteen DCs are coded together, and no block can be rebuilt before that DC block
    // has been quantised and inverted.
    double coef[16][16], dc[16], dcCoef[16];
    const ptrdiff_t ss = src.Stride(), ds = dst.Stride();
    for (int b = 0; b < 16; ++b) {
        const int x = x0 + (b % 4) * 4, y = y0 + (b / 4) * 4;
        Residual(src.At(x, y), ss, dst.At(x, y), ds, coef[b]);
        dc[b] = coef[b][0];
    }
    ForwardLumaDc(dc, dcCoef);
    int16_t dcBlock[16];
    for (int k = 0; k < 16; ++k) {
        // Positions 0, 1 and 4 of the DC block have a step of their own. Quantise and Dequantise
        // must be given the same one.
        const int step = (k == 0 || k == 1 || k == 4) ? st.lumaDc : st.lumaAc;
        m.dc[k] = Quantise(dcCoef[k], step, 0.25);
        dcBlock[k] = Dequantise(m.dc[k], step);
    }
    // The inverse is picked from the quantised levels, which are what the stream carries, not from
    // the original coefficients.
    if (AnyAfterFirst(m.dc))
        InverseLumaDc(dcBlock);
    else
        InverseLumaDcOnly(dcBlock);
    for (int b = 0; b < 16; ++b) {
        const int x = x0 + (b % 4) * 4, y = y0 + (b / 4) * 4;
        int16_t block[16];
        block[0] = dcBlock[b];
        m.luma[b][0] = 0;  // the DC travels in the DC block
        for (int k = 1; k < 16; ++k) {
            m.luma[b][k] = Quantise(coef[b][k], st.lumaAc, 0.25);
            block[k] = Dequantise(m.luma[b][k], st.lumaAc);
        }
        // A pattern bit covers the AC levels alone. A block with its bit clear still gets its DC,
        // which is coded outside the pattern. Bits follow raster order, so the block at (4, 4) is
        // b = 5 and sets bit 5.
        if (AnyAfterFirst(m.luma[b])) {
            m.cbp |= 1u << b;
            InverseAdd(dst.At(x, y), ds, block);
        } else {
            InverseDcAdd(dst.At(x, y), ds, dcBlock[b]);
        }
    }
}

// The samples of one macroblock in the reconstruction, kept to compare two ways of coding it.
struct MbSamples {
    uint8_t y[16][16], u[8][8], v[8][8];

    // Rows are copied one at a time because neighbouring rows of a macroblock lie a plane's stride
    // apart. The chroma planes hold 8x8 samples for each 16x16 of luma.
    void Save(const Frame& f, int mbX, int mbY) {
        for (int r = 0; r < 16; ++r) std::memcpy(y[r], f.luma.At(mbX * 16, mbY * 16 + r), 16);
        for (int r = 0; r < 8; ++r) {
            std::memcpy(u[r], f.cb.At(mbX * 8, mbY * 8 + r), 8);
            std::memcpy(v[r], f.cr.At(mbX * 8, mbY * 8 + r), 8);
        }
    }
    // The position is not remembered, so the caller must pass the one given to Save.
    void Restore(Frame& f, int mbX, int mbY) const {
        for (int r = 0; r < 16; ++r) std::memcpy(f.luma.At(mbX * 16, mbY * 16 + r), y[r], 16);
        for (int r = 0; r < 8; ++r) {
            std::memcpy(f.cb.At(mbX * 8, mbY * 8 + r), u[r], 8);
            std::memcpy(f.cr.At(mbX * 8, mbY * 8 + r), v[r], 8);
        }
    }
};

int64_t SquaredError(const Plane& a, const Plane& b, int x0, int y0, int size) {
    int64_t sum = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int d = a.At(x0 + x, y0 + y)[0] - b.At(x0 + x, y0 + y)[0];
            sum += d * d;
        }
    return sum;
}

// Distortion plus the bits at the quantiser's price of a bit.
double Cost(const PictureState& s, int mbX, int mbY, const BitWriter& body) {
    // The price grows with the square of the step: at a step of 64 a bit weighs as much as 1 unit
    // of squared error, at 128 as much as 4. The reconstruction must be finished when this is
    // called, because the error is measured on it.
    const double step = StepsFor(s).lumaAc, lambda = step * step / 4096.0;
    const int64_t error = SquaredError(s.source->luma, s.recon->luma, mbX * 16, mbY * 16, 16) +
                          SquaredError(s.source->cb, s.recon->cb, mbX * 8, mbY * 8, 8) +
                          SquaredError(s.source->cr, s.recon->cr, mbX * 8, mbY * 8, 8);
    return double(error) + lambda * double(body.BitCount());
}

uint32_t Code16x16(PictureState& s, int index, BitWriter& body) {
    const int w = s.source->MbWidth(), mbX = index % w, mbY = index / w;
    const Neighbours n = Available(s, index);
    // The mode is chosen on luma and shared by both chroma planes. All predictions are written
    // into the reconstruction first, and the residual coding below then works on top of them.
    const IntraMode mode = ChooseIntraMode(s.source->luma, s.recon->luma, mbX * 16, mbY * 16, n.top, n.left);
    PredictBlock(mode, n.top, n.left, false, 16, s.recon->luma.At(mbX * 16, mbY * 16), s.recon->luma.Stride());
    PredictBlock(mode, n.top, n.left, true, 8, s.recon->cb.At(mbX * 8, mbY * 8), s.recon->cb.Stride());
    PredictBlock(mode, n.top, n.left, true, 8, s.recon->cr.At(mbX * 8, mbY * 8), s.recon->cr.Stride());
    const Steps st = StepsFor(s);
    MbLevels m;
    IntraLuma(s.source->luma, s.recon->luma, mbX * 16, mbY * 16, st, m);
    Chroma(*s.source, *s.recon, mbX, mbY, st, 0.25, m);
    body.Put(uint32_t(mode), 2);
    WriteLevels(body, IntraCodes(Tables().quantToCodeSet[0][s.quant]), LumaKind::Intra16x16, m);
    // All sixteen places take the mode, because Grid reads the right column or bottom row of this
    // macroblock for a later 4x4 neighbour.
    for (int b = 0; b < 16; ++b) s.intraModes[size_t(index) * 16 + size_t(b)] = int8_t(mode);
    return m.cbp;
}

// The neighbours' modes as the decoder keeps them.
ModeGrid Grid(const PictureState& s, int index) {
    const int w = s.source->MbWidth();
    const Neighbours n = Available(s, index);
    ModeGrid g;
    // Every byte becomes 0xFF, which reads as -1, the mark for a mode that is not there.
    std::memset(g.at, -1, sizeof g.at);
    const auto mode = [&](int mb, int block) { return s.intraModes[size_t(mb) * 16 + size_t(block)]; };
    for (int i = 0; i < 4; ++i) {
        // Row 0 of the grid is the bottom row of blocks of the macroblock above, and column 0 is
        // the right column of the one to the left. The macroblock's own modes start at [1][1].
        if (n.top) g.at[0][1 + i] = mode(index - w, 12 + i);
        if (n.left) g.at[1 + i][0] = mode(index - 1, i * 4 + 3);
    }
    // True while the macroblock above lies before the slice. With w = 10 and a slice from 5, index
    // 14 still counts (9 < 10), but 15 does not, as 5 is above it.
    g.firstSliceRow = index - s.sliceStart < w;
    return g;
}

int BlockError(const Plane& src, const Plane& dst, int x0, int y0) {
    int sum = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            const int d = src.At(x0 + x, y0 + y)[0] - dst.At(x0 + x, y0 + y)[0];
            sum += d < 0 ? -d : d;
        }
    return sum;
}

// Predicts the block at (x, y) with the codable mode that matches the source best.
int8_t ChooseAndPredict(const PictureState& s, const ModeGrid& g, int block, const BlockEdges& e, int x, int y) {
    Plane& dst = s.recon->luma;
    int8_t best = kDc4x4;
    // -1 means nothing has been tried, so the first candidate is taken whatever its error. On a
    // tie the lower mode number stays.
    int bestError = -1;
    for (int mode = 0; mode < kIntra4x4Modes; ++mode) {
        // The two tests are separate: one asks whether the samples exist, the other whether the
        // stream can express the mode after those already chosen in the grid.
        if (!UsableMode(mode, e) || !CodableMode(s.rv40, g, block, mode)) continue;
        Predict4x4(mode, e, dst.At(x, y), dst.Stride());
        const int error = BlockError(s.source->luma, dst, x, y);
        if (bestError < 0 || error < bestError) {
            bestError = error;
            best = int8_t(mode);
        }
    }
    // The loop leaves the last candidate's samples in the plane, so the winner has to be predicted
    // again before its residual is coded.
    Predict4x4(best, e, dst.At(x, y), dst.Stride());
    return best;
}

// Luma block by block in raster order, each predicted from the reconstruction before it.
void Luma4x4(PictureState& s, int index, ModeGrid& g, const Steps& st, MbLevels& m) {
    const int w = s.source->MbWidth(), mbX = index % w, mbY = index / w;
    const Neighbours n = Available(s, index);
    Plane& dst = s.recon->luma;
    for (int b = 0; b < 16; ++b) {
        const int row = b / 4, column = b % 4, x = mbX * 16 + column * 4, y = mbY * 16 + row * 4;
        BlockEdges e;
        e.up = row > 0 || n.top;
        e.left = column > 0 || n.left;
        // Just the first column can see below left, inside the finished macroblock to the left. In
        // other columns those samples belong to a later block, and in row 3 to a later macroblock
        // row.
        e.down = column == 0 && row < 3 && n.left;
        // Row 0 looks into the macroblock above, or above right for column 3. Lower rows find the
        // samples in this macroblock, except in column 3, where the next macroblock would have to
        // supply them.
        e.right = row == 0 ? (column < 3 ? n.top : n.topRight) : column < 3;
        // The mode is stored before the next block is handled, because CodableMode reads it as
        // context there.
        g.Mode(b) = ChooseAndPredict(s, g, b, e, x, y);
        if (CodeResidual(s.source->luma.At(x, y), s.source->luma.Stride(), dst.At(x, y), dst.Stride(), st.lumaAc,
                         st.lumaAc, 0.25, m.luma[b]))
            m.cbp |= 1u << b;
    }
}

// Each chroma block takes the mode of the luma block at its place.
void Chroma4x4(PictureState& s, int index, const ModeGrid& g, const Steps& st, MbLevels& m) {
    const int w = s.source->MbWidth(), mbX = index % w, mbY = index / w;
    const Neighbours n = Available(s, index);
    for (int p = 0; p < 2; ++p) {
        Plane& dst = p ? s.recon->cr : s.recon->cb;
        for (int b = 0; b < 4; ++b) {
            const int i = b & 1, j = b >> 1;
            BlockEdges e;
            e.up = j > 0 || n.top;
            e.left = i > 0 || n.left;
            e.down = b == 0;  // as the decoder has it: the left column below the first block
            // Block 2 has block 1 above right, already rebuilt; block 3 would need the next
            // macroblock.
            e.right = b == 0 ? n.top : b == 1 ? n.topRight : b == 2;
            // The luma grid is 4 blocks wide, so chroma blocks 0 to 3 take the modes of luma
            // blocks 0, 2, 8 and 10. This is why the luma modes must be complete before chroma
            // starts.
            Predict4x4(g.Mode(j * 8 + i * 2), e, dst.At(mbX * 8 + i * 4, mbY * 8 + j * 4), dst.Stride());
            ChromaBlock(*s.source, *s.recon, mbX, mbY, p, b, st, 0.25, m);
        }
    }
}

uint32_t Code4x4(PictureState& s, int index, BitWriter& body) {
    // Coding comes before writing: the mode syntax may join two blocks or a whole row in one code,
    // so all sixteen modes have to be known before the first bit goes out.
    ModeGrid g = Grid(s, index);
    const Steps st = StepsFor(s);
    MbLevels m;
    Luma4x4(s, index, g, st, m);
    Chroma4x4(s, index, g, st, m);
    WriteModes(s.rv40, g, body);
    WriteLevels(body, IntraCodes(Tables().quantToCodeSet[0][s.quant]), LumaKind::Intra4x4, m);
    for (int b = 0; b < 16; ++b) s.intraModes[size_t(index) * 16 + size_t(b)] = g.Mode(b);
    return m.cbp;
}

}  // namespace

IntraCoding CodeIntra(PictureState& s, int index) {
    const int w = s.source->MbWidth(), mbX = index % w, mbY = index / w;
    MbSamples before, after4x4;
    // Both ways of coding work in the reconstruction itself, so the second must start from the
    // samples the first one found.
    before.Save(*s.recon, mbX, mbY);
    IntraCoding small;
    small.type = kIntra4x4;
    small.codedBlocks = Code4x4(s, index, small.body);
    const double smallCost = Cost(s, mbX, mbY, small.body);
    int8_t modes[16];
    // Code16x16 overwrites these entries, so they are kept in case the 4x4 coding wins.
    std::memcpy(modes, &s.intraModes[size_t(index) * 16], 16);
    after4x4.Save(*s.recon, mbX, mbY);
    before.Restore(*s.recon, mbX, mbY);
    IntraCoding whole;
    whole.codedBlocks = Code16x16(s, index, whole.body);
    // A tie goes to 16x16, whose samples and modes are already in place. Otherwise both have to be
    // put back, so that later macroblocks predict from what is really coded.
    if (Cost(s, mbX, mbY, whole.body) <= smallCost) return whole;
    after4x4.Restore(*s.recon, mbX, mbY);
    std::memcpy(&s.intraModes[size_t(index) * 16], modes, 16);
    return small;
}

}  // namespace rvenc
