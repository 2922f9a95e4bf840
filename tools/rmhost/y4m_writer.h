// SPDX-License-Identifier: LGPL-2.1-or-later
// Pictures as a YUV4MPEG2 stream: 4:2:0 at the declared size and frame rate.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "common/host_records.h"
#include "tools/rmhost/output_file.h"

namespace rmhost {

// "25:1", "30000:1001", else the rate in thousandths; a rate the stream lacks is its default.
std::string FrameRateRatio(double framesPerSecond);

class Y4mWriter {
public:
    // Throws HostError when the file cannot be made.
    Y4mWriter(const std::filesystem::path& path, int32_t width, int32_t height, double framesPerSecond);
    // Writes the picture row by row through its strides; false (nothing written) when its size is
    // not the stream's.
    bool Write(const VideoPicture& picture);
    // The last picture written, once more (a picture missing at its time).
    void Repeat();
    void Commit() { out_.Commit(); }

private:
    OutputFile out_;
    int32_t width_, height_;
    std::vector<uint8_t> frame_;  // "FRAME\n" and the last picture's planes
};

}  // namespace rmhost
