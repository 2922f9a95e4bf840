// SPDX-License-Identifier: LGPL-2.1-or-later
// The two simple formats of the sample codec libraries (ours, not the vendor's), shared by the
// writer that makes sample files and the libraries that decode them.
//
// Picture payload: "SVID", u16 width, u16 height (little-endian), u8 coding, u8 0, then a planar
// 4:2:0 picture (Y, then U and V of (width/2) x (height/2)), raw (coding 0) or as runs (coding
// 1: pairs of u8 count 1..255 and u8 value).
//
// Audio frame (one row of coded-frame-size bytes): "SA", u16 sample frames (little-endian),
// then that many frames of 16-bit little-endian samples, channels interleaved; zero padding.
// The stream's codec data begins with "SPCM".
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace samples {

constexpr uint8_t kPictureMagic[4] = {'S', 'V', 'I', 'D'};
constexpr size_t kPictureHeaderSize = 10;
constexpr uint8_t kCodingRaw = 0;
constexpr uint8_t kCodingRuns = 1;

constexpr uint8_t kAudioFrameMagic[2] = {'S', 'A'};
constexpr size_t kAudioFrameHeaderSize = 4;
constexpr uint8_t kAudioCodecDataMagic[4] = {'S', 'P', 'C', 'M'};

inline size_t PictureBytes(uint32_t width, uint32_t height) {
    return size_t(width) * height + 2 * size_t(width / 2) * (height / 2);
}

inline uint16_t Little16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline void PutLittle16(std::vector<uint8_t>& out, uint16_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

// Expands runs into `out` of exactly `size` bytes; false when the runs do not cover it exactly
// or a count is 0.
inline bool ExpandRuns(const uint8_t* runs, size_t runBytes, uint8_t* out, size_t size) {
    size_t written = 0;
    for (size_t i = 0; i + 1 < runBytes; i += 2) {
        const size_t count = runs[i];
        if (count == 0 || count > size - written) return false;
        for (size_t j = 0; j < count; ++j) out[written + j] = runs[i + 1];
        written += count;
    }
    return written == size && runBytes % 2 == 0;
}

inline std::vector<uint8_t> EncodeRuns(const uint8_t* data, size_t size) {
    std::vector<uint8_t> runs;
    for (size_t i = 0; i < size;) {
        size_t count = 1;
        while (i + count < size && count < 255 && data[i + count] == data[i]) ++count;
        runs.push_back(uint8_t(count));
        runs.push_back(data[i]);
        i += count;
    }
    return runs;
}

}  // namespace samples
