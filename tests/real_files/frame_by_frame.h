// SPDX-License-Identifier: LGPL-2.1-or-later
// A real file's video stream fed to the plug-in beside the test program (with the open codec
// libraries as its codec folder) frame by frame, as the project's reader rebuilds the frames and
// as a host drives the catalogue's entry points, and then, where asked, the packet without
// payload that ends the stream: one segment entry and nothing behind it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace realfiles {

struct FrameByFrame {
    std::string problem;            // empty when the stream opened and every picture was whole
    std::vector<uint8_t> pictures;  // every picture at the declared size, back to back
    std::vector<int64_t> times;     // each picture's time (100 ns units)
    uint32_t lastFrameMs = 0;       // the time of the last frame handed over
    uint32_t latestFrameMs = 0;     // the latest time of a frame handed over (with B pictures, the
                                    // last reference's, which the decoder holds back)
    uint32_t width = 0, height = 0; // the declared size
};

FrameByFrame DecodeFrameByFrame(const std::filesystem::path& file, bool endOfStream);

}  // namespace realfiles
