// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rvenc/y4m_reader.h"

#include <cstdlib>
#include <sstream>

namespace rvenc {
namespace {

// Reads an uncompressed video file in two stages: Open checks the header line and stores size and
// frame rate, then each Next consumes one marker line and one picture's bytes. Both share the file
// position, so Open must have succeeded before Next is called, and pictures come in file order.
std::string ReadLine(std::FILE* f) {
    std::string line;
    for (int c; (c = std::fgetc(f)) != EOF && c != '\n';) line.push_back(char(c));
    return line;
}

}  // namespace

Y4mReader::~Y4mReader() {
    if (file_) std::fclose(file_);
}

std::string Y4mReader::Open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "rb");
    if (!file_) return "cannot open " + path;
    const std::string header = ReadLine(file_);
    if (header.compare(0, 10, "YUV4MPEG2 ") != 0) return path + " is not a YUV4MPEG2 file";
    std::istringstream fields(header.substr(10));
    // Fields are told apart by their first letter, and unknown ones are skipped. Without a C field
    // the pictures are taken as 4:2:0.
    for (std::string f; fields >> f;) {
        if (f[0] == 'W') width_ = std::atoi(f.c_str() + 1);
        if (f[0] == 'H') height_ = std::atoi(f.c_str() + 1);
        if (f[0] == 'F' && std::sscanf(f.c_str() + 1, "%d:%d", &rateNum_, &rateDen_) != 2) return "bad frame rate " + f;
        if (f[0] == 'C' && f.compare(1, 3, "420") != 0) return "only 4:2:0 pictures are read, not " + f.substr(1);
        if (f[0] == 'I' && f != "Ip" && f != "I?") return "only progressive pictures are read";
    }
    // A missing W or H leaves 0 and fails here. Even sizes keep the halved chroma planes whole.
    if (width_ < 16 || height_ < 16 || width_ % 2 || height_ % 2 || width_ > 4096 || height_ > 4096)
        return "picture size " + std::to_string(width_) + "x" + std::to_string(height_) + " is not supported";
    if (rateNum_ <= 0 || rateDen_ <= 0) return "bad frame rate";
    return {};
}

bool Y4mReader::Next(std::vector<uint8_t>& picture) {
    // At the end of the file the line is empty, so the comparison fails.
    const std::string marker = ReadLine(file_);
    if (marker.compare(0, 5, "FRAME") != 0) return false;
    const size_t bytes = size_t(width_) * size_t(height_) * 3 / 2;
    picture.resize(bytes);
    // A truncated picture returns false, with the buffer already resized.
    return std::fread(picture.data(), 1, bytes, file_) == bytes;
}

}  // namespace rvenc
