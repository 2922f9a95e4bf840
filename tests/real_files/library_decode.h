// SPDX-License-Identifier: LGPL-2.1-or-later
// A real file's video stream fed straight to the open video library (build/codecs/drvc.dll)
// through the codec API, frame by frame as the project's reader rebuilds them, and then, where
// asked, the packet without payload that ends the stream and gives the pictures the decoder
// holds back.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace realfiles {

struct LibraryDecode {
    std::string problem;            // empty when every call went as the contract says
    std::vector<uint8_t> pictures;  // every picture at its decoded size, back to back
    uint32_t frames = 0;            // frames handed to the library
    uint32_t width = 0, height = 0; // the stream's coded size
};

LibraryDecode DecodeThroughVideoLibrary(const std::filesystem::path& file, bool endOfStream);

}  // namespace realfiles
