// SPDX-License-Identifier: LGPL-2.1-or-later
// Frames the decoder took without giving a picture: known by the picture times, each held back,
// dropped before a size change, or refused by the codec.
#include <gtest/gtest.h>

#include <vector>

#include "tools/rmhost/frame_accounting.h"

namespace {

using rmhost::AccountFrames;
using rmhost::FedFrame;
using rmhost::FramesWithoutPicture;

constexpr bool K = true;   // a key frame
constexpr bool N = false;  // not one

struct AccountingCase {
    const char* name;
    std::vector<FedFrame> frames;  // in decode order
    std::vector<uint32_t> pictures;
    bool endDrained;
    FramesWithoutPicture expected;
};

const AccountingCase kCases[] = {
    {"every frame gave its picture", {{0, K}, {40, N}, {80, N}}, {80, 0, 40}, true, {0, 0, 0}},
    {"a frame in the middle without a picture is refused", {{0, K}, {40, N}, {80, N}, {120, N}}, {0, 80, 120}, true,
     {0, 0, 1}},
    {"the reference before a key frame is dropped at the size change", {{0, K}, {40, N}, {80, K}, {120, N}},
     {0, 80, 120}, true, {0, 1, 0}},
    // A key frame of the same size gives the picture held from before the refused frame.
    {"a frame refused before a key frame that gives a picture", {{0, K}, {40, N}, {80, N}, {120, K, true}, {160, N}},
     {0, 40, 120, 160}, true, {0, 0, 1}},
    // Decode order I0 P120 B40 B80 I160: the B pictures, shown earlier, come between the reference
    // the decoder drops and the key frame that changes the size.
    {"B pictures between the dropped reference and the key frame",
     {{0, K}, {120, N}, {40, N}, {80, N}, {160, K}, {200, N}}, {0, 40, 80, 160, 200}, true, {0, 1, 0}},
    {"a B picture without its picture before a key frame is refused",
     {{0, K}, {120, N}, {40, N}, {80, N}, {160, K}}, {0, 120, 80, 160}, true, {0, 0, 1}},
    {"the last frame without a picture though the end packet drained the decoder",
     {{0, K}, {40, N}, {80, N}}, {0, 40}, true, {0, 0, 1}},
    {"a decoder deaf to the end packet keeps its last picture", {{0, K}, {40, N}, {80, N}}, {0, 40}, false,
     {1, 0, 0}},
    {"it keeps one: the frame before is refused", {{0, K}, {40, N}, {80, N}, {120, N}}, {0, 40}, false, {1, 0, 1}},
    {"without the end packet's pictures no drop is assumed before a key frame",
     {{0, K}, {40, N}, {80, K}, {120, N}}, {0, 80, 120}, false, {0, 0, 1}},
    {"two frames of one time, one picture of it", {{0, K}, {40, N}, {40, N}, {80, N}}, {0, 40, 80}, true,
     {0, 0, 1}},
    // The picture of the latest time came out: the second frame of that time was not held.
    {"a last frame of the latest picture's time is not held", {{0, K}, {40, N}, {40, N}}, {0, 40}, false,
     {0, 0, 1}},
    {"picture times naming no frame: only the missing count, as refused", {{0, K}, {40, N}, {80, N}}, {7, 7}, false,
     {0, 0, 1}},
    {"a picture time naming no frame takes a guessed drop first", {{0, K}, {40, N}, {80, K}, {120, N}}, {0, 7, 120},
     true, {0, 0, 1}},
    {"more pictures than frames", {{0, K}}, {0, 0}, true, {0, 0, 0}},
};

TEST(FrameAccounting, TellsTheFramesWithoutPictureApart) {
    for (const AccountingCase& c : kCases) {
        SCOPED_TRACE(c.name);
        const FramesWithoutPicture got = AccountFrames(c.frames, c.pictures, c.endDrained);
        EXPECT_EQ(got.heldBack, c.expected.heldBack);
        EXPECT_EQ(got.droppedAtSizeChange, c.expected.droppedAtSizeChange);
        EXPECT_EQ(got.refused, c.expected.refused);
    }
}

}  // namespace
