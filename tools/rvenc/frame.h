// SPDX-License-Identifier: LGPL-2.1-or-later
// Planar 4:2:0 pictures, sized up to whole macroblocks and with a border of repeated edge
// samples, so that motion vectors pointing outside read what the decoders' edge emulation gives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rvenc {

class Plane {
public:
    Plane() = default;
    Plane(int width, int height, int border)
        : width_(width), height_(height), border_(border), stride_(width + 2 * border),
          samples_(size_t(stride_) * size_t(height + 2 * border), 128) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    ptrdiff_t Stride() const { return stride_; }
    uint8_t* At(int x, int y) { return &samples_[size_t((y + border_) * stride_ + x + border_)]; }
    const uint8_t* At(int x, int y) const { return &samples_[size_t((y + border_) * stride_ + x + border_)]; }
    // Repeats the outermost samples of the width x height area into the border.
    void ExtendEdges();

private:
    int width_ = 0, height_ = 0, border_ = 0;
    ptrdiff_t stride_ = 0;
    std::vector<uint8_t> samples_;
};

struct Frame {
    int width = 0, height = 0;  // the coded size; the planes cover whole macroblocks
    Plane luma, cb, cr;

    static Frame Make(int width, int height, int border) {
        Frame f;
        f.width = width;
        f.height = height;
        const int w = (width + 15) & ~15, h = (height + 15) & ~15;
        f.luma = Plane(w, h, border);
        f.cb = Plane(w / 2, h / 2, border / 2);
        f.cr = Plane(w / 2, h / 2, border / 2);
        return f;
    }
    int MbWidth() const { return (width + 15) >> 4; }
    int MbHeight() const { return (height + 15) >> 4; }
};

inline void Plane::ExtendEdges() {
    for (int y = 0; y < height_; ++y) {
        uint8_t* row = At(0, y);
        for (int x = -border_; x < 0; ++x) row[x] = row[0];
        for (int x = width_; x < width_ + border_; ++x) row[x] = row[width_ - 1];
    }
    for (int y = -border_; y < 0; ++y)
        for (int x = -border_; x < width_ + border_; ++x) At(0, y)[x] = At(0, 0)[x];
    for (int y = height_; y < height_ + border_; ++y)
        for (int x = -border_; x < width_ + border_; ++x) At(0, y)[x] = At(0, height_ - 1)[x];
}

}  // namespace rvenc
