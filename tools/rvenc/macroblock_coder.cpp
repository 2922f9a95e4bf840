// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rvenc/macroblock_coder.h"

#include <cstdlib>

#include "tools/rvenc/code_books.h"
#include "tools/rvenc/format_tables.h"
#include "tools/rvenc/intra_macroblock.h"
#include "tools/rvenc/intra_prediction.h"
#include "tools/rvenc/macroblock_parts.h"
#include "tools/rvenc/motion.h"
#include "tools/rvenc/partitions.h"

namespace rvenc {
namespace {

// Chooses how each macroblock is coded, writes its bits and leaves in `recon` the samples a
// decoder makes of them. CodeMacroblock branches on the picture type; P and B macroblocks search
// for motion, weigh it against intra or a skip, then predict into `recon`, add the quantised
// residual there and write type, vectors and levels. PictureState carries what later macroblocks
// depend on (types, vectors, the pending 4.0 skip run), so macroblocks must come in raster order
// within a slice, and FinishSlice must close it. Every path ends by recording what the loop filter
// reads.
void InterLuma(const Plane& src, Plane& dst, int x0, int y0, const Steps& st, MbLevels& m) {
    for (int b = 0; b < 16; ++b) {
        const int x = x0 + (b % 4) * 4, y = y0 + (b / 4) * 4;
        // Inter luma takes the AC step for its first coefficient too, so both step arguments are
        // the same.
        if (CodeResidual(src.At(x, y), src.Stride(), dst.At(x, y), dst.Stride(), st.lumaAc, st.lumaAc, 0.4, m.luma[b]))
            m.cbp |= 1u << b;
    }
}

// Keeps what the loop filter needs of a finished macroblock.
void RecordForFilter(PictureState& s, int index, uint32_t codedBlocks) {
    s.codedBlocks[size_t(index)] = codedBlocks;
    s.quants[size_t(index)] = uint8_t(s.quant);
    s.sliceStarts[size_t(index)] = s.sliceStart;
}

// Takes the commonest type among the available neighbours; without a macroblock above, the left
// one alone decides, and with neither the context is that of type 0.
int TypeContext(const PictureState& s, int index, const Neighbours& n) {
    const int w = s.source->MbWidth();
    int prev = 0;
    if (n.top) {
        int blocks[12] = {0}, count = 0;
        if (n.left) blocks[s.types[size_t(index - 1)]]++;
        blocks[s.types[size_t(index - w)]]++;
        if (n.topRight) blocks[s.types[size_t(index - w + 1)]]++;
        if (n.topLeft) blocks[s.types[size_t(index - w - 1)]]++;
        for (int i = 0; i < 12; ++i) {
            // A tie keeps the lower type number: two neighbours of type 2 and two of type 3 give
            // 2. Stopping at a count of two is exact, since at most four neighbours vote and no
            // later type can then have more.
            if (blocks[i] <= count) continue;
            count = blocks[i];
            prev = i;
            if (count > 1) break;
        }
    } else if (n.left) {
        prev = s.types[size_t(index - 1)];
    }
    const FormatTables& t = Tables();
    return s.type == PictureType::P ? t.typeToPContext[prev] : t.typeToBContext[prev];
}

// The macroblock's type: 4.0 after the skip run, by neighbour context; 3.0 as a Golomb code.
void WriteType(PictureState& s, int index, MbType type, BitWriter& out) {
    if (s.type == PictureType::I) {
        out.PutBit(type == kIntra16x16);
        // 4.0: a 1 says no quantiser change follows
        if (type == kIntra4x4 && s.rv40) out.PutBit(true);
        return;
    }
    if (s.rv40) {
        // The run goes before each coded macroblock even when it is 0, and starts again from zero
        // so that no skip is counted twice.
        out.PutUnsignedGolomb(uint32_t(s.skipRun));
        s.skipRun = 0;
        const int context = TypeContext(s, index, Available(s, index));
        (s.type == PictureType::P ? PTypeCodes(context) : BTypeCodes(context)).Write(out, type);
        return;
    }
    // Code 0 is what WriteSkip writes for a skipped 3.0 macroblock. A type not listed here would
    // keep that 0, so the 16x8 and 8x16 shapes must not reach this point. P and B types can share
    // a code because the picture type tells them apart.
    uint32_t code = 0;
    if (type == kIntra16x16) code = 5;
    if (type == kIntra4x4) code = 4;
    if (type == kP16x16 || type == kBDirect) code = 1;
    if (type == kP8x8) code = 2;
    if (type == kBForward) code = 2;
    if (type == kBBackward) code = 3;
    out.PutUnsignedGolomb(code);
}

// Intra where the 16x16 prediction from the decoded neighbours beats the motion clearly.
bool IntraLooksBetter(const PictureState& s, int index, int interCost) {
    const int w = s.source->MbWidth(), x0 = index % w * 16, y0 = index / w * 16;
    const Neighbours n = Available(s, index);
    // The margin of 512 is two per luma sample: against an inter cost of 2000, intra needs 1487 or
    // less.
    return IntraCost(s.source->luma, s.recon->luma, x0, y0, n.top, n.left) + 512 < interCost;
}

// The median of the left, top and top-right vectors, with the decoders' stand-ins at the edges.
// `leftEdgeTopLeft`: 3.0 P pictures take the top-left one at the left edge too.
MotionVector PredictVector(const PictureState& s, int index, bool leftEdgeTopLeft) {
    const int w = s.source->MbWidth();
    const Neighbours n = Available(s, index);
    MotionVector a, b, c;
    if (n.left) a = s.vectors[size_t(index - 1)];
    // Without a macroblock above, b repeats a, so the median is a whatever c holds.
    b = n.top ? s.vectors[size_t(index - w)] : a;
    if (n.topRight) {
        c = s.vectors[size_t(index - w + 1)];
    } else if (n.top && (n.left || leftEdgeTopLeft)) {
        // 3.0 at the left edge reads the vector store's unused column there, which is zero.
        if (n.left) c = s.vectors[size_t(index - w - 1)];
    } else {
        c = a;
    }
    return Median(a, b, c);
}

void CodeIntraMb(PictureState& s, int index, BitWriter& out) {
    // The body is coded into its own buffer first, because the type that must precede it in the
    // stream is only known once CodeIntra has chosen.
    const IntraCoding coded = CodeIntra(s, index);
    WriteType(s, index, coded.type, out);
    out.Append(coded.body);
    s.types[size_t(index)] = coded.type;
    // Zero, so that neighbours predicting from this macroblock don't pick up a stale vector.
    s.vectors[size_t(index)] = MotionVector{};
    s.still[size_t(index)] = 1;
    RecordForFilter(s, index, coded.codedBlocks);
}

// A direct macroblock whose reference after has no motion: both references' samples, mixed.
void PredictDirect(PictureState& s, int index) {
    const int w = s.source->MbWidth(), mbX = index % w, mbY = index / w;
    const auto mix = [&](const Plane& a, const Plane& b, Plane& to, int x0, int y0, int size) {
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                to.At(x0 + x, y0 + y)[0] = uint8_t(s.direct(a.At(x0 + x, y0 + y)[0], b.At(x0 + x, y0 + y)[0]));
    };
    mix(s.reference->luma, s.future->luma, s.recon->luma, mbX * 16, mbY * 16, 16);
    mix(s.reference->cb, s.future->cb, s.recon->cb, mbX * 8, mbY * 8, 8);
    mix(s.reference->cr, s.future->cr, s.recon->cr, mbX * 8, mbY * 8, 8);
}

void WriteSkip(PictureState& s, int index, BitWriter& out) {
    // A P skip needs no samples made here: CodeP has already put the zero-vector prediction in
    // `recon` and found no residual to add.
    if (s.type == PictureType::B) PredictDirect(s, index);
    if (s.rv40)
        ++s.skipRun;
    else
        out.PutUnsignedGolomb(0);
    // A skip is kept as the plain type it stands for, since TypeContext counts these values for
    // later macroblocks.
    s.types[size_t(index)] = s.type == PictureType::P ? kP16x16 : kBDirect;
    s.vectors[size_t(index)] = MotionVector{};
    s.still[size_t(index)] = 1;
    RecordForFilter(s, index, 0);
}

// 4.0 B pictures predict from the neighbours that point the same way only, and average when
// fewer than three do.
MotionVector PredictBVector(const PictureState& s, int index, bool backward) {
    if (!s.rv40) return PredictVector(s, index, false);
    const int w = s.source->MbWidth();
    const Neighbours n = Available(s, index);
    const uint8_t way = backward ? kBBackward : kBForward;
    const std::vector<MotionVector>& v = backward ? s.backward : s.vectors;
    const auto has = [&](bool available, int at) { return available && s.types[size_t(at)] == way; };
    MotionVector sum;
    int count = 0;
    MotionVector got[3];
    const auto take = [&](int at) {
        got[count++] = v[size_t(at)];
        sum.x += v[size_t(at)].x;
        sum.y += v[size_t(at)].y;
    };
    if (has(n.left, index - 1)) take(index - 1);
    if (has(n.top, index - w)) take(index - w);
    // The top-left neighbour stands in for the top-right one in the last column only. Elsewhere a
    // top-right macroblock of another type just leaves the count lower.
    if (n.top && has(n.topRight, index - w + 1))
        take(index - w + 1);
    else if (index % w + 1 == w && has(n.topLeft, index - w - 1))
        take(index - w - 1);
    if (count == 3) return Median(got[0], got[1], got[2]);
    // Division truncates towards zero: (3, -5) and (4, 2) sum to (7, -3) and give (3, -1). With
    // one vector the sum below is that vector, with none it is zero.
    if (count == 2) return {sum.x / 2, sum.y / 2};
    return sum;
}

// Direct mode is left to the decoder (skipped macroblocks): used where the reference after has
// no motion at this place and the average of the two references matches the source well.
bool DirectLooksGood(const PictureState& s, int index, int bestCost) {
    // PredictDirect mixes samples at the same place in both references, which fits only where the
    // later reference is marked still.
    if (!s.futureStill || !(*s.futureStill)[size_t(index)]) return false;
    const int w = s.source->MbWidth(), x0 = index % w * 16, y0 = index / w * 16;
    int cost = 0;
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const int mixed = s.direct(s.reference->luma.At(x0 + x, y0 + y)[0], s.future->luma.At(x0 + x, y0 + y)[0]);
            const int d = s.source->luma.At(x0 + x, y0 + y)[0] - mixed;
            cost += d < 0 ? -d : d;
        }
    // The average error must stay below three per sample (768 in all), and may exceed the best
    // motion cost by one per sample (256).
    return cost < 16 * 16 * 3 && cost <= bestCost + 256;
}

// A B macroblock: direct (skipped) where that looks good, else predicted from the better of
// the two references with its residual, or intra where neither reference has it.
void CodeB(PictureState& s, int index, bool mustCode, BitWriter& out) {
    const int w = s.source->MbWidth(), mbX = index % w, mbY = index / w;
    const Search forward = SearchMotion(s.rv40, s.source->luma, s.reference->luma, mbX * 16, mbY * 16);
    const Search backward = SearchMotion(s.rv40, s.source->luma, s.future->luma, mbX * 16, mbY * 16);
    // A tie goes to the forward reference.
    const bool fromFuture = backward.cost < forward.cost;
    const Search& found = fromFuture ? backward : forward;
    if (!mustCode && DirectLooksGood(s, index, found.cost)) {
        WriteSkip(s, index, out);
        return;
    }
    if (IntraLooksBetter(s, index, found.cost)) {
        CodeIntraMb(s, index, out);
        return;
    }
    // The prediction has to be in `recon` before the residual steps, which read it there and add
    // to it.
    PredictInter(s.rv40, fromFuture ? *s.future : *s.reference, *s.recon, mbX, mbY, found.v);
    const Steps st = StepsFor(s);
    MbLevels m;
    InterLuma(s.source->luma, s.recon->luma, mbX * 16, mbY * 16, st, m);
    Chroma(*s.source, *s.recon, mbX, mbY, st, 0.4, m);
    const MotionVector v = found.v;
    const MotionVector predicted = PredictBVector(s, index, fromFuture);
    const MbType type = fromFuture ? kBBackward : kBForward;
    WriteType(s, index, type, out);
    out.PutSignedGolomb(v.x - predicted.x);
    out.PutSignedGolomb(v.y - predicted.y);
    WriteLevels(out, InterCodes(Tables().quantToCodeSet[1][s.quant]), LumaKind::Inter, m);
    s.types[size_t(index)] = type;
    // 4.0 keeps the two directions in separate stores, while 3.0 puts either one in `vectors`,
    // where PredictVector looks for it.
    s.vectors[size_t(index)] = s.rv40 && fromFuture ? MotionVector{} : v;
    s.backward[size_t(index)] = s.rv40 && fromFuture ? v : MotionVector{};
    // Must follow WriteLevels, which may change the pattern; the filter needs the one actually
    // written.
    RecordForFilter(s, index, m.cbp);
}

void CodeP(PictureState& s, int index, bool mustCode, BitWriter& out) {
    const int w = s.source->MbWidth(), mbX = index % w, mbY = index / w;
    const Search found = SearchMotion(s.rv40, s.source->luma, s.reference->luma, mbX * 16, mbY * 16);
    if (IntraLooksBetter(s, index, found.cost)) {
        CodeIntraMb(s, index, out);
        return;
    }
    const ShapeChoice shape = ChooseShape(s, index, found);
    const Shape& parts = ShapeOf(shape.type);
    for (int i = 0; i < parts.count; ++i) {
        const Part& p = parts.parts[i];
        // Bit 0 of the block number picks the right half and bit 1 the lower half, in units of 8
        // samples: block 2 with width 2 and height 1 is the 16x8 area at (0, 8).
        PredictArea(s.rv40, *s.reference, *s.recon, mbX * 16 + (p.block & 1) * 8, mbY * 16 + (p.block >> 1) * 8,
                    p.width * 8, p.height * 8, shape.v[i]);
    }
    const Steps st = StepsFor(s);
    MbLevels m;
    InterLuma(s.source->luma, s.recon->luma, mbX * 16, mbY * 16, st, m);
    Chroma(*s.source, *s.recon, mbX, mbY, st, 0.4, m);
    // Skipping is possible only when `recon` is already the unmoved copy of the reference that the
    // decoder will make.
    if (!mustCode && m.cbp == 0 && shape.type == kP16x16 && shape.v[0] == MotionVector{}) {
        WriteSkip(s, index, out);
        return;
    }
    WriteType(s, index, shape.type, out);
    for (int i = 0; i < parts.count; ++i) {
        const MotionVector predicted = PredictPartVector(s, index, parts.parts[i]);
        out.PutSignedGolomb(shape.v[i].x - predicted.x);
        out.PutSignedGolomb(shape.v[i].y - predicted.y);
    }
    WriteLevels(out, InterCodes(Tables().quantToCodeSet[1][s.quant]), LumaKind::Inter, m);
    s.types[size_t(index)] = shape.type;
    s.vectors[size_t(index)] = shape.v[0];
    // A coded macroblock counts as moving even with a zero vector, so a later B picture won't use
    // direct mode over it.
    s.still[size_t(index)] = 0;
    RecordForFilter(s, index, m.cbp);
}

}  // namespace

DirectMix DirectMix::For(bool rv40, int pastMs, int currentMs, int futureMs) {
    // Distances wrap at 8192: from 8180 to 8 is 20, not -8172.
    const auto distance = [](int a, int b) { return (a - b + 8192) & 0x1FFF; };
    const int whole = distance(futureMs, pastMs), before = distance(currentMs, pastMs);
    const int after = distance(futureMs, currentMs);
    DirectMix m;
    if (!rv40 || whole == 0) return m;
    m.weighted = true;
    // Each weight comes from the distance to the other reference, so the nearer one weighs more.
    // With past 8180, current 8 and future 16, the distances 20 and 8 of 28 give 11702 for the
    // future and 4681 for the past.
    m.future = (before << 14) / whole;
    m.past = (after << 14) / whole;
    return m;
}

void CodeMacroblock(PictureState& s, int index, bool last, BitWriter& out) {
    // A 4.0 skip run may not reach the picture's macroblock count.
    const int count = s.source->MbWidth() * s.source->MbHeight();
    // True only if all macroblocks of the picture would be skipped: with 99 of them, a run of 98
    // forces the last to be coded. One coded earlier resets the run and lifts this.
    const bool mustCode = last && s.rv40 && s.skipRun + 1 >= count;
    switch (s.type) {
        case PictureType::I:
            CodeIntraMb(s, index, out);
            return;
        case PictureType::P:
            CodeP(s, index, mustCode, out);
            return;
        case PictureType::B:
            CodeB(s, index, mustCode, out);
            return;
    }
}

void FinishSlice(PictureState& s, BitWriter& out) {
    // Skips at the end of a slice have no coded macroblock after them to carry their run, so it is
    // written here; a run left over would also spill into the next slice.
    if (s.rv40 && s.skipRun) out.PutUnsignedGolomb(uint32_t(s.skipRun));
    s.skipRun = 0;
}

}  // namespace rvenc
