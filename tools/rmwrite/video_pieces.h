// SPDX-License-Identifier: LGPL-2.1-or-later
// A video frame as the pieces of RealMedia packets: whole (type 1, or type 3 with its length and
// time so that more may follow) or in fragments (type 0, the last of type 2).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "tools/rmwrite/rm_writer.h"

namespace rmwrite {

// A whole frame as a piece: type 1 runs to the end of its packet, type 3 carries its length
// and its own time so that more pieces may follow.
void PutWholePiece(std::vector<uint8_t>& payload, const std::vector<uint8_t>& frame, uint8_t sequence, bool alone,
                   uint32_t timeMs);

// One frame as packets of stream 0: whole (type 1, or type 3 for every other frame) when it
// fits in a piece, else fragments.
void PacketizeFrame(const std::vector<uint8_t>& frame, uint32_t index, uint32_t timeMs, size_t maxPiece,
                    std::vector<OutPacket>& out);

// One picture given as its slices, as real files carry it: a single slice whole (type 1), else
// one fragment per slice (type 0, the last type 2), so that the slice table the demuxer builds
// points at every slice. Only key pictures are marked keyframes.
void PacketizeSlices(const std::vector<std::vector<uint8_t>>& slices, uint32_t index, uint32_t timeMs, bool keyframe,
                     std::vector<OutPacket>& out);

}  // namespace rmwrite
