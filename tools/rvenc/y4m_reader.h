// SPDX-License-Identifier: LGPL-2.1-or-later
// Reads 4:2:0 pictures from a YUV4MPEG2 file one at a time.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace rvenc {

class Y4mReader {
public:
    Y4mReader() = default;
    ~Y4mReader();
    Y4mReader(const Y4mReader&) = delete;
    Y4mReader& operator=(const Y4mReader&) = delete;

    // Empty on success, else what is wrong.
    std::string Open(const std::string& path);
    int Width() const { return width_; }
    int Height() const { return height_; }
    int RateNumerator() const { return rateNum_; }
    int RateDenominator() const { return rateDen_; }
    // The next picture (Y, then U, then V), or false at the end.
    bool Next(std::vector<uint8_t>& picture);

private:
    std::FILE* file_ = nullptr;
    int width_ = 0, height_ = 0, rateNum_ = 25, rateDen_ = 1;
};

}  // namespace rvenc
