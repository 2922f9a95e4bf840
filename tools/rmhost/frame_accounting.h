// SPDX-License-Identifier: LGPL-2.1-or-later
// Why frames the decoder took gave no picture. Each picture carries the time of the frame that
// coded it, so the frames without one are known by their times; each is then held back at the
// end, dropped by the decoder before a size change (no damage), or refused by the codec (damage).
#pragma once

#include <cstdint>
#include <vector>

namespace rmhost {

struct FedFrame {
    uint32_t timeMs = 0;
    bool keyframe = false;
    bool gavePicture = false;  // a picture (of any frame) came out of the call that fed it
};

struct FramesWithoutPicture {
    uint32_t heldBack = 0;           // still held at the end by a decoder the end packet does not drain
    uint32_t droppedAtSizeChange = 0;
    uint32_t refused = 0;            // the codec took the frame and gave nothing for it
};

// frames: as fed, in decode order; pictureTimesMs: of every picture out, in any order;
// endDrained: the end packet brought pictures out (the decoder holds pictures back and gives
// them up at the end, so none is still held). The three counts add up to the frames that gave
// no picture (frames minus pictures, never below 0).
FramesWithoutPicture AccountFrames(const std::vector<FedFrame>& frames, std::vector<uint32_t> pictureTimesMs,
                                   bool endDrained);

}  // namespace rmhost
