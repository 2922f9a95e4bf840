// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rvenc/picture_coder.h"

#include "tools/rvenc/loop_filter.h"
#include "tools/rvenc/slice_header.h"

namespace rvenc {

// Codes one picture into a byte vector per slice and leaves the loop-filtered reconstruction in
// recon. One PictureState serves the whole picture: its per-macroblock arrays are set up once,
// while the quantiser, slice start and skip run are set again for each slice. The loop filter runs
// after the last slice, and then the types and still flags are handed to the caller.
int SliceQuant(const PictureJob& job, int slice) {
    const int largest = job.type == PictureType::I ? kLargestIntraQuant : kLargestQuant;
    const int q = job.quant + (slice & 1);
    return q > largest ? largest : q;
}

std::vector<std::vector<uint8_t>> CodePicture(const PictureJob& job, const Frame& source, Frame& recon,
                                              const References& references, CodedMacroblocks& coded) {
    const int count = source.MbWidth() * source.MbHeight();
    // No slice may be empty, so a picture of fewer macroblocks than slices gets one slice per
    // macroblock.
    const int slices = job.slices < count ? job.slices : count;
    PictureState state;
    state.rv40 = job.rv40;
    state.type = job.type;
    state.source = &source;
    state.recon = &recon;
    state.reference = references.past;
    state.future = references.future;
    state.futureStill = references.futureStill;
    if (job.type == PictureType::B) state.direct = DirectMix::For(job.rv40, job.pastMs, job.timeMs, job.futureMs);
    state.types.assign(size_t(count), kIntra16x16);
    state.vectors.assign(size_t(count), MotionVector{});
    state.backward.assign(size_t(count), MotionVector{});
    // Four 8x8 vectors per macroblock, laid out as one picture-wide grid with two columns per
    // macroblock.
    state.blockVectors.assign(size_t(count) * 4, MotionVector{});
    state.still.assign(size_t(count), 1);
    state.codedBlocks.assign(size_t(count), 0);
    state.quants.assign(size_t(count), uint8_t(job.quant));
    state.sliceStarts.assign(size_t(count), 0);
    state.intraModes.assign(size_t(count) * 16, 0);  // what all but intra macroblocks leave
    std::vector<std::vector<uint8_t>> out;
    for (int k = 0; k < slices; ++k) {
        // Each slice ends where the next starts, so no macroblock is lost to rounding: 10
        // macroblocks in 3 slices give 0-3, 3-6 and 6-10, ends excluded. The product is taken in
        // 64 bits so it cannot overflow an int.
        const int start = int(int64_t(k) * count / slices), end = int(int64_t(k + 1) * count / slices);
        SliceHeader h;
        h.rv40 = job.rv40;
        h.type = job.type;
        h.quant = SliceQuant(job, k);
        h.timeMs = job.timeMs;
        h.width = source.width;
        h.height = source.height;
        h.sizeChanged = job.sizeChanged;
        h.sizeIndex = job.sizeIndex;
        h.listedSizes = job.listedSizes;
        h.start = start;
        BitWriter bits;
        WriteSliceHeader(bits, h);
        state.quant = h.quant;
        state.sliceStart = start;
        state.skipRun = 0;
        for (int i = start; i < end; ++i) CodeMacroblock(state, i, i + 1 == end, bits);
        FinishSlice(state, bits);
        // Padding must follow FinishSlice, which still has the bit writer.
        bits.PadToByte();
        out.push_back(bits.Bytes());
    }
    // The filter is given the whole state, so the arrays may be moved out only after it.
    FilterPicture(state, recon);
    coded.still = std::move(state.still);
    coded.types = std::move(state.types);
    return out;
}

}  // namespace rvenc
