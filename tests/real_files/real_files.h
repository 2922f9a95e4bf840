// SPDX-License-Identifier: LGPL-2.1-or-later
// The files Debian's ffmpeg writes for these tests (make_fixtures.sh), with ffmpeg's own decode
// of each beside it, and what a decode through the plug-in and the open codec libraries gives,
// set against that reference picture for picture and sample for sample.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tools/rmhost/decode.h"

namespace realfiles {

struct RealFile {
    const char* name;    // NAME.rm, with NAME.yuv and / or NAME.pcm beside it
    bool video, audio;
    bool floatAudio;     // the decoder works in floating point: the last rounding may differ by one
    bool probed;         // written by rmwrite: NAME.probe holds what ffmpeg's demuxer reports
    // Pictures the decoder holds back until the packet that ends the stream (RealVideo 3.0 and
    // 4.0 decoders keep one back).
    uint32_t heldBack = 0;
    const char* y4mRate = nullptr;  // the frame rate the Y4M header must give, where the row says
    // Pictures the decoder drops at size changes (the one just before each change).
    uint32_t droppedAtSizeChange = 0;
    // rvenc's stream whose reconstruction (NAME.recon) must be ffmpeg's decode.
    bool encoderReconstruction = false;
};

inline constexpr RealFile kRealFiles[] = {
    {"rv10_176x144", true, false, false, false},   {"rv10_352x288", true, false, false, false},
    {"rv20_176x144", true, false, false, false},   {"rv20_176x144_low", true, false, false, false},
    {"rv20_320x240", true, false, false, false},   {"rv20_640x480", true, false, false, false},
    {"rv20_720x480", true, false, false, false},   {"ac3_48k_stereo", false, true, true, false},
    {"ac3_48k_5.1", false, true, true, false},     {"ac3_32k_stereo", false, true, true, false},
    {"ac3_32k_5.1", false, true, true, false},     {"aac_44k_stereo", false, true, true, false},
    {"aac_48k_mono", false, true, true, false},    {"ra144_8k", false, true, false, false},
    {"ac3_44k_stereo", false, true, true, false},  {"ac3_44k_mono", false, true, true, false},
    {"ac3_44k_5.1", false, true, true, false},     {"rv20_ac3_44k", true, true, true, false},
    {"kind_rv30", true, false, false, true, 1},    {"kind_rv40", true, false, false, true, 1},
    {"kind_cook", false, true, true, true},        {"kind_atrc", false, true, true, true},
    {"kind_sipr", false, true, true, true},        {"kind_28_8", false, true, true, true},
    {"kind_cook_js", false, true, true, true},     {"kind_cook_5.1", false, true, true, true},
    {"kind_atrc_js", false, true, true, true},     {"kind_sipr_1", false, true, true, true},
    {"kind_sipr_2", false, true, true, true},      {"kind_sipr_3", false, true, true, true},
    {"kind_28_8_12", false, true, true, true},
    {"rv20_ntsc_ac3", true, true, true, false, 0, "30000:1001"},
    {"rv20_12.5fps", true, false, false, false, 0, "25:2"},
    {"rv20_0.5fps", true, false, false, false, 0, "1:2"},
    {"rv20_pipe", true, false, false, false, 0, "25:1"},
    // rvenc's streams of real pictures: slices, B pictures, the common 720p shape.
    {"rvenc_rv40_176x144", true, false, false, true, 1, nullptr, 0, true},
    {"rvenc_rv40_176x144_still_b", true, false, false, true, 1, nullptr, 0, true},
    {"rvenc_rv40_176x144_gradients_b", true, false, false, true, 1, nullptr, 0, true},
    {"rvenc_rv40_320x240_4slices_b", true, false, false, true, 1, nullptr, 0, true},
    {"rvenc_rv30_176x144_b", true, false, false, true, 1, nullptr, 0, true},
    {"rvenc_rv30_320x240_5slices", true, false, false, true, 1, nullptr, 0, true},
    {"rvenc_rv30_16x64_2slices", true, false, false, true, 1, nullptr, 0, true},
    {"rvenc_rv40_1280x720_8slices_b", true, false, false, true, 1, nullptr, 0, true},
    {"rvenc_rv40_320x240_resize", true, false, false, true, 1, nullptr, 3, true},
    {"rvenc_rv30_320x240_resize", true, false, false, true, 1, nullptr, 3, true},
    // ... and at quantisers where the decoders' loop filters work.
    {"rvenc_rv40_176x144_q20_4slices_b", true, false, false, true, 1, nullptr, 0, true},
    {"rvenc_rv30_176x144_q15_2slices_b", true, false, false, true, 1, nullptr, 0, true},
    {"rvenc_rv40_224x160_q24_resize", true, false, false, true, 1, nullptr, 1, true},
};

// The file's name as a test name (letters, digits and underscores).
std::string CaseName(const RealFile& file);

// Where the fixtures and the open codec libraries are, seen from the test program's folder.
std::filesystem::path FixturePath(const RealFile& file, const char* extension);
std::filesystem::path OpenCodecsFolder();

std::vector<uint8_t> ReadBytes(const std::filesystem::path& path);
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// A decode of `input` (a copy of `file`, intact or not) through rmhost's decode (the plug-in
// beside the test program, the open codec libraries as its codec folder) into a Y4M and / or a
// WAV file in `work`, for the streams the file has.
struct Decoded {
    rmhost::DecodeSummary summary;
    bool refused = false;  // rmhost gave up on the file (its message in `message`)
    std::string message;
    std::vector<uint8_t> pictures;  // the Y4M's pictures back to back, frame markers removed
    size_t pictureBytes = 0;        // one picture's bytes at the declared size
    uint32_t width = 0, height = 0; // the declared size, from the Y4M
    std::vector<int16_t> samples;   // the WAV's samples, interleaved
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
};

Decoded DecodeThroughPlugin(const RealFile& file, const std::filesystem::path& input, const std::filesystem::path& work);

// How far a decode agrees with the reference over their common length.
struct Agreement {
    uint64_t compared = 0;  // pictures or samples, as many as both have
    uint64_t equal = 0;
    uint64_t offByOne = 0;  // samples one level apart
    uint64_t firstDifference = UINT64_MAX;  // index of the first unit that is neither
};

Agreement ComparePictures(const std::vector<uint8_t>& decoded, const std::vector<uint8_t>& reference,
                          size_t pictureBytes, uint64_t limit = UINT64_MAX);
Agreement CompareSamples(const std::vector<int16_t>& decoded, const std::vector<int16_t>& reference,
                         uint64_t limit = UINT64_MAX);

std::vector<int16_t> ReadPcm(const std::filesystem::path& path);
// NAME.times: each picture ffmpeg decodes, in display order.
struct ReferencePicture {
    double seconds = 0;
    uint32_t width = 0, height = 0;
};
std::vector<ReferencePicture> ReadTimes(const RealFile& file);

// ffmpeg's pictures as a host's output holds them: each at `width` x `height` (one of another
// size through the plug-in's reference rescaler) and in its slot of the `frameRate` timeline,
// a slot left empty by a dropped picture filled with the picture before.
std::vector<uint8_t> ReferenceVideo(const RealFile& file, uint32_t width, uint32_t height, double frameRate);

// NAME.probe as field -> value ("codec_name", "width", "sample_rate", "extradata", ...): the
// fields of the file's first stream, or of its first stream of `codecType` ("video", "audio").
std::map<std::string, std::string> ReadProbe(const RealFile& file, const char* codecType = nullptr);

}  // namespace realfiles
