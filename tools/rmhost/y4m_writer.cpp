// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rmhost/y4m_writer.h"

#include <cmath>
#include <cstring>

#include "video/frame_rate.h"

namespace rmhost {
namespace {

// Turns planar pictures into a YUV4MPEG2 stream. The constructor writes the single text header,
// and each picture then follows as a tag line and its Y, U and V planes without row padding. Write
// gathers all of that in frame_ and sends it in one call. The buffer stays filled afterwards, so
// Repeat can send the same bytes again.
constexpr char kFrameTag[] = "FRAME\n";
constexpr size_t kFrameTagBytes = sizeof kFrameTag - 1;

}  // namespace

std::string FrameRateRatio(double fps) {
    fps = StreamFrameRate(fps);
    const double whole = std::round(fps);
    if (std::fabs(fps - whole) < 1e-6) return std::to_string(long(whole)) + ":1";
    const double ntsc = std::round(fps * 1.001);
    // Catches the rates divided by 1.001: 29.97 gives ntsc 30, and 30 / 1.001 lies within 0.001 of
    // it, so the result is 30000:1001.
    if (std::fabs(fps - ntsc / 1.001) < 1e-3) return std::to_string(long(ntsc) * 1000) + ":1001";
    // Thousandths, in lowest terms: 12.5 is 25:2.
    long numerator = long(std::round(fps * 1000)), denominator = 1000;
    // 1000 has no prime factors but 2 and 5, so these divisors are enough to reach lowest terms.
    for (long divisor : {2, 5}) {
        while (numerator % divisor == 0 && denominator % divisor == 0) {
            numerator /= divisor;
            denominator /= divisor;
        }
    }
    return std::to_string(numerator) + ":" + std::to_string(denominator);
}

Y4mWriter::Y4mWriter(const std::filesystem::path& path, int32_t width, int32_t height, double fps)
    : out_(path), width_(width), height_(height) {
    const std::string header = "YUV4MPEG2 W" + std::to_string(width) + " H" + std::to_string(height) + " F" +
                               FrameRateRatio(fps) + " Ip A1:1 C420jpeg\n";
    out_.Write(header.data(), header.size());
}

bool Y4mWriter::Write(const VideoPicture& p) {
    // Checked before frame_ is touched, so a refused picture leaves the last accepted one for
    // Repeat.
    if (p.width != width_ || p.height != height_) return false;
    const size_t chromaWidth = size_t(width_ / 2), chromaHeight = size_t(height_ / 2);
    frame_.resize(kFrameTagBytes + size_t(width_) * size_t(height_) + 2 * chromaWidth * chromaHeight);
    uint8_t* at = frame_.data();
    std::memcpy(at, kFrameTag, kFrameTagBytes);
    at += kFrameTagBytes;
    for (int32_t row = 0; row < height_; ++row, at += width_) {
        std::memcpy(at, p.planeY + size_t(row) * p.strideY, size_t(width_));
    }
    for (const uint8_t* plane : {p.planeU, p.planeV}) {
        const int32_t stride = plane == p.planeU ? p.strideU : p.strideV;
        for (size_t row = 0; row < chromaHeight; ++row, at += chromaWidth) {
            std::memcpy(at, plane + row * size_t(stride), chromaWidth);
        }
    }
    out_.Write(frame_.data(), frame_.size());
    return true;
}

void Y4mWriter::Repeat() {
    // Before the first accepted picture the buffer is empty and nothing is written.
    if (!frame_.empty()) out_.Write(frame_.data(), frame_.size());
}

}  // namespace rmhost
