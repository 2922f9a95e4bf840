// SPDX-License-Identifier: LGPL-2.1-or-later
// One macroblock: its choice of coding, its bits and its reconstruction, which is what the
// decoder makes of those bits (the reconstruction is the next picture's reference).
#pragma once

#include <cstdint>
#include <vector>

#include "tools/rvenc/bit_writer.h"
#include "tools/rvenc/frame.h"

namespace rvenc {

// The decoders' macroblock types (the values their type codes carry).
enum MbType : uint8_t {
    kIntra4x4 = 0, kIntra16x16 = 1, kP16x16 = 2, kP8x8 = 3, kBForward = 4, kBBackward = 5, kSkip = 6, kBDirect = 7,
    kP16x8 = 8, kP8x16 = 9
};
enum class PictureType { I, P, B };

struct MotionVector {
    int x = 0, y = 0;  // in the format's units: quarter pixels (4.0), third pixels (3.0)
    bool operator==(const MotionVector& o) const { return x == o.x && y == o.y; }
};

// How a decoder mixes the two references of a B picture's direct macroblock (with no motion):
// 4.0 weighs them by the picture's distance to each, in the slice headers' 13-bit times (in
// units of 1/16384; where the decoder takes whole multiples of 1/32 apart, the sums come out
// the same); 3.0 and a 4.0 picture with both references at one time take the plain average.
struct DirectMix {
    bool weighted = false;
    int past = 0, future = 0;  // the weight of the reference before and of the one after

    static DirectMix For(bool rv40, int pastMs, int currentMs, int futureMs);
    int operator()(int before, int after) const {
        if (!weighted) return (before + after + 1) >> 1;
        return (((unsigned(past) * unsigned(before)) >> 9) + ((unsigned(future) * unsigned(after)) >> 9) + 0x10) >> 5;
    }
};

struct PictureState {
    bool rv40 = true;
    PictureType type = PictureType::I;
    int quant = 0;
    const Frame* source = nullptr;
    Frame* recon = nullptr;
    const Frame* reference = nullptr;  // P: the previous reference; B: the one before (edges extended)
    const Frame* future = nullptr;     // B: the reference after
    const std::vector<uint8_t>* futureStill = nullptr;  // B: the future's macroblocks without motion
    DirectMix direct;                                   // B
    std::vector<uint8_t> types;        // per macroblock, as the decoder keeps them
    std::vector<MotionVector> vectors;   // forward (3.0 B: the one vector)
    std::vector<MotionVector> backward;  // 4.0 B
    std::vector<MotionVector> blockVectors;  // P: per 8x8 block, 2 * MbWidth a row
    std::vector<uint8_t> still;          // intra or skipped: what a later B picture's direct mode sees as no motion
    std::vector<int8_t> intraModes;      // 16 per macroblock: the 4x4 intra modes the decoder keeps for neighbours
    // What the loop filter reads of each macroblock once the picture is coded: its coded blocks
    // as written (luma bits 0-15, U 16-19, V 20-23), its quantiser, where its slice starts.
    std::vector<uint32_t> codedBlocks;
    std::vector<uint8_t> quants;
    std::vector<int> sliceStarts;
    int sliceStart = 0;
    int skipRun = 0;  // 4.0: skipped macroblocks not yet written
};

// Codes macroblock `index` of the slice that started at state.sliceStart. `last` marks the
// slice's last macroblock, which a 4.0 skip run may not leave behind when it would then cover
// the whole picture.
void CodeMacroblock(PictureState& state, int index, bool last, BitWriter& out);

// Writes what is left of a 4.0 skip run at the end of a slice.
void FinishSlice(PictureState& state, BitWriter& out);

}  // namespace rvenc
