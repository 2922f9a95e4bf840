#include "tools/rmhost/y4m_writer.h"

#include <cmath>

#include "tools/rmhost/host_error.h"
#include "video/frame_rate.h"

namespace rmhost {

std::string FrameRateRatio(double fps) {
    fps = StreamFrameRate(fps);
    const double whole = std::round(fps);
    if (std::fabs(fps - whole) < 1e-6) return std::to_string(long(whole)) + ":1";
    const double ntsc = std::round(fps * 1.001);
    if (std::fabs(fps - ntsc / 1.001) < 1e-3) return std::to_string(long(ntsc) * 1000) + ":1001";
    return std::to_string(long(std::round(fps * 1000))) + ":1000";
}

Y4mWriter::Y4mWriter(const std::filesystem::path& path, int32_t width, int32_t height, double fps)
    : out_(path, std::ios::binary), path_(path), width_(width), height_(height) {
    if (!out_) throw HostError("cannot write " + path.u8string());
    out_ << "YUV4MPEG2 W" << width << " H" << height << " F" << FrameRateRatio(fps) << " Ip A1:1 C420jpeg\n";
}

bool Y4mWriter::Write(const VideoPicture& p) {
    if (p.width != width_ || p.height != height_) return false;
    out_ << "FRAME\n";
    const int32_t chromaWidth = width_ / 2, chromaHeight = height_ / 2;
    for (int32_t row = 0; row < height_; ++row) {
        out_.write(reinterpret_cast<const char*>(p.planeY + size_t(row) * p.strideY), width_);
    }
    for (const uint8_t* plane : {p.planeU, p.planeV}) {
        const int32_t stride = plane == p.planeU ? p.strideU : p.strideV;
        for (int32_t row = 0; row < chromaHeight; ++row) {
            out_.write(reinterpret_cast<const char*>(plane + size_t(row) * stride), chromaWidth);
        }
    }
    if (!out_) throw HostError("cannot write " + path_.u8string());
    return true;
}

}  // namespace rmhost
