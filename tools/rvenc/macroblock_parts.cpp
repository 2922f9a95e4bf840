// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rvenc/macroblock_parts.h"

#include <cstdio>
#include <cstdlib>

#include "tools/rvenc/block_coder.h"
#include "tools/rvenc/format_tables.h"
#include "tools/rvenc/transform.h"

namespace rvenc {

// Supplies the steps shared by intra and inter macroblocks: which neighbours count, the quantiser
// steps, the residual and its reconstruction, and the writing of levels. CodeResidual reads the
// prediction from the destination and overwrites it with the decoded samples, so the prediction
// must be there first. The levels and pattern bits collect in MbLevels until WriteLevels puts them
// in the stream.
Neighbours Available(const PictureState& s, int index) {
    const int w = s.source->MbWidth(), x = index % w, dist = index - s.sliceStart;
    // A slice may start mid-row: with w = 11, start 5 and index 15, the distance is 10, so the
    // top-right macroblock (5) is available but the top one (4) is not.
    return {x > 0 && dist > 0, dist >= w, x + 1 < w && dist >= w - 1, x > 0 && dist > w};
}

Steps StepsFor(const PictureState& s) {
    const FormatTables& t = Tables();
    const int q = s.quant;
    const int dcIndex = s.rv40 ? t.rv40LumaDcQuant[0][q] : t.rv30LumaDcQuant[q];
    // The order must match the fields of Steps, as all four are plain ints. The DC and chroma
    // tables give indices into quantStep, not steps.
    return {t.quantStep[q], t.quantStep[dcIndex], t.quantStep[t.chromaQuant[1][q]], t.quantStep[t.chromaQuant[0][q]]};
}

void Residual(const uint8_t* src, ptrdiff_t srcStride, const uint8_t* pred, ptrdiff_t predStride, double coef[16]) {
    int r[16];
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) r[y * 4 + x] = src[y * srcStride + x] - pred[y * predStride + x];
    Forward(r, coef);
}

bool AnyAfterFirst(const int levels[16]) {
    for (int k = 1; k < 16; ++k)
        if (levels[k]) return true;
    return false;
}

namespace {

// What the decoder does with one coded block: a full inverse when any coefficient but the
// first is set, else the DC alone.
void Reconstruct(uint8_t* dst, ptrdiff_t stride, const int levels[16], int dcStep, int acStep) {
    int16_t block[16];
    block[0] = Dequantise(levels[0], dcStep);
    for (int k = 1; k < 16; ++k) block[k] = Dequantise(levels[k], acStep);
    // The choice between the two inverses must be the decoder's, or the reconstruction could drift
    // from what it shows.
    if (AnyAfterFirst(levels))
        InverseAdd(dst, stride, block);
    else
        InverseDcAdd(dst, stride, block[0]);
}

void Require(bool ok) {
    if (ok) return;
    // The pattern is already in the stream by now, so leaving a block out would put the decoder
    // out of step; the program stops instead.
    std::fprintf(stderr, "rvenc: a coefficient pattern has no code in the format's tables\n");
    std::exit(3);
}

}  // namespace

bool CodeResidual(const uint8_t* src, ptrdiff_t srcStride, uint8_t* dst, ptrdiff_t dstStride, int dcStep, int acStep,
                  double deadzone, int levels[16]) {
    double coef[16];
    Residual(src, srcStride, dst, dstStride, coef);
    bool any = false;
    // All sixteen levels are filled in, with no early exit, because the writer needs the whole
    // block.
    for (int k = 0; k < 16; ++k) any |= (levels[k] = Quantise(coef[k], k ? acStep : dcStep, deadzone)) != 0;
    if (any) Reconstruct(dst, dstStride, levels, dcStep, acStep);
    return any;
}

void ChromaBlock(const Frame& src, Frame& dst, int mbX, int mbY, int plane, int block, const Steps& st,
                 double deadzone, MbLevels& m) {
    const Plane& s = plane ? src.cr : src.cb;
    Plane& d = plane ? dst.cr : dst.cb;
    const int x = mbX * 8 + (block & 1) * 4, y = mbY * 8 + (block >> 1) * 4;
    // Plane 1, block 2 is chroma block 6: it starts four lines down in V and sets pattern bit 22.
    if (CodeResidual(s.At(x, y), s.Stride(), d.At(x, y), d.Stride(), st.chromaDc, st.chromaAc, deadzone,
                     m.chroma[plane * 4 + block]))
        m.cbp |= 1u << (16 + plane * 4 + block);
}

void Chroma(const Frame& src, Frame& dst, int mbX, int mbY, const Steps& st, double deadzone, MbLevels& m) {
    for (int p = 0; p < 2; ++p)
        for (int i = 0; i < 4; ++i) ChromaBlock(src, dst, mbX, mbY, p, i, st, deadzone, m);
}

void WriteLevels(BitWriter& out, const CoefficientCodes& codes, LumaKind kind, MbLevels& m) {
    const bool intra16 = kind == LumaKind::Intra16x16, intra = kind != LumaKind::Inter;
    const int table = intra16 ? 1 : 0;
    // The pattern may be replaced by one the tables can code, and is stored back so that callers
    // record what was written.
    m.cbp = CodablePattern(codes, table, m.cbp);
    WritePattern(out, codes, table, m.cbp);
    // The DC block has no pattern bit, so a 16x16 intra macroblock writes it whatever the pattern
    // is.
    if (intra16) Require(WriteBlock(out, codes, 3, 0, m.dc));
    const int lumaTable = intra16 ? 2 : intra ? 1 : 0, chromaTable = intra ? 0 : 1;
    for (int b = 0; b < 16; ++b)
        if (m.cbp & (1u << b)) Require(WriteBlock(out, codes, lumaTable, 0, m.luma[b]));
    for (int c = 0; c < 8; ++c)
        if (m.cbp & (1u << (16 + c))) Require(WriteBlock(out, codes, chromaTable, 1, m.chroma[c]));
}

}  // namespace rvenc
