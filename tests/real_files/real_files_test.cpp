// SPDX-License-Identifier: LGPL-2.1-or-later
// Files ffmpeg writes, decoded through the plug-in and the open codec libraries exactly as a host
// drives them: every picture equal to ffmpeg's own decode of the same file, every PCM sample
// equal (floating-point decoders: within one level, and how often that happens is printed).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/real_files/frame_by_frame.h"
#include "tests/real_files/real_files.h"
#include "tests/support/codec_test_env.h"
#include "tools/rmhost/y4m_writer.h"

namespace {

using realfiles::kRealFiles;
using realfiles::RealFile;

class RealFileTest : public ::testing::TestWithParam<RealFile> {};

TEST_P(RealFileTest, DecodesAsFfmpegDoes) {
    const RealFile& file = GetParam();
    testenv::TempFolder work;
    const std::u16string folder = work.Path();
    const realfiles::Decoded d =
        realfiles::DecodeThroughPlugin(file, realfiles::FixturePath(file, ".rm"), std::wstring(folder.begin(), folder.end()));
    ASSERT_FALSE(d.refused) << d.message;
    EXPECT_EQ(d.summary.damage.regions, 0u);
    // The end packet brings out what the decoder held back: no frame is without its picture but
    // those the decoder drops before a size change (the picture before each, as ffmpeg's does),
    // and an intact file exits with 0.
    EXPECT_EQ(d.summary.framesRefused, 0u);
    EXPECT_EQ(d.summary.framesCodecRefused, 0u);
    EXPECT_EQ(d.summary.picturesHeldBack, 0u);
    EXPECT_EQ(d.summary.framesDroppedAtSizeChange, file.droppedAtSizeChange);
    EXPECT_EQ(rmhost::ExitStatus(d.summary), 0);
    if (file.y4mRate != nullptr) {
        EXPECT_EQ(rmhost::FrameRateRatio(d.summary.frameRate), file.y4mRate);
    }
    if (file.video && file.audio) {
        // The pictures and the sound end together, within one picture.
        EXPECT_NEAR(d.summary.VideoSeconds(), d.summary.AudioSeconds(), 1 / d.summary.frameRate);
    }
    if (file.probed) {
        // What the host is handed has the size, rate and channels ffmpeg's demuxer reports.
        if (file.video) {
            const std::map<std::string, std::string> probe = realfiles::ReadProbe(file, "video");
            ASSERT_FALSE(probe.empty());
            EXPECT_EQ(std::to_string(d.width), probe.at("width"));
            EXPECT_EQ(std::to_string(d.height), probe.at("height"));
        }
        if (file.audio) {
            const std::map<std::string, std::string> probe = realfiles::ReadProbe(file, "audio");
            ASSERT_FALSE(probe.empty());
            EXPECT_EQ(std::to_string(d.sampleRate), probe.at("sample_rate"));
            EXPECT_EQ(std::to_string(d.channels), probe.at("channels"));
        }
    }
    if (file.video) {
        const std::vector<uint8_t> reference = realfiles::ReferenceVideo(file, d.width, d.height, d.summary.frameRate);
        ASSERT_FALSE(reference.empty());
        ASSERT_TRUE(d.summary.decodedVideo);
        const realfiles::Agreement a = realfiles::ComparePictures(d.pictures, reference, d.pictureBytes);
        std::printf("real file %s: %llu pictures of %llu compared, %llu equal\n", file.name,
                    (unsigned long long)a.compared, (unsigned long long)(reference.size() / d.pictureBytes),
                    (unsigned long long)a.equal);
        EXPECT_EQ(d.pictures.size() / d.pictureBytes, reference.size() / d.pictureBytes)
            << "pictures out of the plug-in and of ffmpeg";
        EXPECT_EQ(a.equal, a.compared) << "first differing picture " << a.firstDifference;
        // The pictures carry the times ffmpeg gives them: the first and the last one out.
        const std::vector<realfiles::ReferencePicture> times = realfiles::ReadTimes(file);
        ASSERT_FALSE(times.empty());
        const double last = times.back().seconds;
        EXPECT_NEAR(double(d.summary.firstPictureTime), times.front().seconds * 1e7, 1e4);
        EXPECT_NEAR(double(d.summary.latestPictureTime), last * 1e7, 1e4);
    }
    if (file.audio) {
        const std::vector<int16_t> reference = realfiles::ReadPcm(realfiles::FixturePath(file, ".pcm"));
        ASSERT_FALSE(reference.empty());
        ASSERT_TRUE(d.summary.decodedAudio);
        const realfiles::Agreement a = realfiles::CompareSamples(d.samples, reference);
        std::printf("real file %s: %llu samples of %zu compared, %llu equal, %llu off by one (%u Hz, %u channels)\n",
                    file.name, (unsigned long long)a.compared, reference.size(), (unsigned long long)a.equal,
                    (unsigned long long)a.offByOne, d.sampleRate, d.channels);
        EXPECT_EQ(d.samples.size(), reference.size()) << "samples out of the plug-in and of ffmpeg";
        EXPECT_EQ(a.firstDifference, UINT64_MAX) << "first sample more than one level off";
        if (!file.floatAudio) {
            EXPECT_EQ(a.offByOne, 0u);
        }
    }
}

// rvenc's streams are only as good as its reconstruction: each of ffmpeg's pictures must be the
// one rvenc reconstructed at that time (the pictures ffmpeg drops at a size change included in
// the reconstruction, at the size before the change).
class EncoderReconstructionTest : public ::testing::TestWithParam<RealFile> {};

TEST_P(EncoderReconstructionTest, IsFfmpegsDecode) {
    const RealFile& file = GetParam();
    const std::vector<uint8_t> recon = realfiles::ReadBytes(realfiles::FixturePath(file, ".recon"));
    const std::vector<uint8_t> decoded = realfiles::ReadBytes(realfiles::FixturePath(file, ".yuv"));
    const std::vector<realfiles::ReferencePicture> list = realfiles::ReadTimes(file);
    ASSERT_FALSE(recon.empty());
    ASSERT_FALSE(list.empty());
    constexpr double kFramesPerSecond = 25;  // the rate of rvenc's fixtures
    size_t reconAt = 0, decodedAt = 0;
    uint32_t display = 0, w = list.front().width, h = list.front().height;
    for (const realfiles::ReferencePicture& p : list) {
        const uint32_t index = uint32_t(std::llround(p.seconds * kFramesPerSecond));
        for (; display < index; ++display) reconAt += size_t(w) * h * 3 / 2;  // dropped: the size before
        w = p.width;
        h = p.height;
        const size_t bytes = size_t(w) * h * 3 / 2;
        ASSERT_LE(reconAt + bytes, recon.size()) << "picture " << index;
        ASSERT_LE(decodedAt + bytes, decoded.size());
        EXPECT_TRUE(std::equal(recon.begin() + ptrdiff_t(reconAt), recon.begin() + ptrdiff_t(reconAt + bytes),
                               decoded.begin() + ptrdiff_t(decodedAt)))
            << "picture " << index << " (" << w << "x" << h << ")";
        reconAt += bytes;
        decodedAt += bytes;
        ++display;
    }
}

// ffmpeg finds nothing to complain of in rvenc's streams but their size changes.
TEST(EncoderStreams, FfmpegDecodesWithoutComplaint) {
    for (const RealFile& file : kRealFiles) {
        if (std::string(file.name).compare(0, 6, "rvenc_") != 0) continue;
        std::ifstream in(realfiles::FixturePath(file, ".warnings"));
        ASSERT_TRUE(in) << file.name;
        uint32_t changes = 0;
        for (std::string line; std::getline(in, line);) {
            const bool change = line.find("Changing dimensions to ") != std::string::npos;
            changes += change ? 1 : 0;
            EXPECT_TRUE(change) << file.name << ": " << line;
        }
        EXPECT_EQ(changes, file.droppedAtSizeChange) << file.name;
    }
}

std::vector<RealFile> Reconstructed() {
    std::vector<RealFile> files;
    for (const RealFile& f : kRealFiles)
        if (f.encoderReconstruction) files.push_back(f);
    return files;
}

INSTANTIATE_TEST_SUITE_P(Rvenc, EncoderReconstructionTest, ::testing::ValuesIn(Reconstructed()),
                         [](const ::testing::TestParamInfo<RealFile>& info) { return realfiles::CaseName(info.param); });

// The pictures a decoder holds back come out when the stream ends with a packet that carries no
// payload: through the plug-in and the open video library, every picture of ffmpeg's decode is
// then there, equal, the last with the latest frame time (with B pictures, not the last frame's:
// the reference held back comes after them); without that packet the held-back ones are missing
// and the rest still equal.
class HeldBackTest : public ::testing::TestWithParam<RealFile> {};

TEST_P(HeldBackTest, PicturesComeWithTheLastPacket) {
    const RealFile& file = GetParam();
    const std::vector<uint8_t> reference = realfiles::ReadBytes(realfiles::FixturePath(file, ".yuv"));
    ASSERT_FALSE(reference.empty());
    for (const bool endOfStream : {false, true}) {
        SCOPED_TRACE(endOfStream ? "with the end packet" : "without the end packet");
        const realfiles::FrameByFrame d = realfiles::DecodeFrameByFrame(realfiles::FixturePath(file, ".rm"), endOfStream);
        EXPECT_EQ(d.problem, "");
        const size_t pictureBytes = size_t(d.width) * d.height * 3 / 2;
        ASSERT_NE(pictureBytes, 0u);
        const size_t expected = reference.size() / pictureBytes - (endOfStream ? 0 : file.heldBack);
        std::printf("real file %s frame by frame%s: %zu pictures of %zu\n", file.name,
                    endOfStream ? " with the end packet" : "", d.pictures.size() / pictureBytes,
                    reference.size() / pictureBytes);
        EXPECT_EQ(d.pictures.size() / pictureBytes, expected);
        const realfiles::Agreement a = realfiles::ComparePictures(d.pictures, reference, pictureBytes);
        EXPECT_EQ(a.equal, a.compared) << "first differing picture " << a.firstDifference;
        for (size_t i = 1; i < d.times.size(); ++i) EXPECT_GT(d.times[i], d.times[i - 1]) << "picture " << i;
        if (endOfStream && !d.times.empty()) {
            EXPECT_EQ(d.times.back(), int64_t(d.latestFrameMs) * 10000);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Ffmpeg, RealFileTest, ::testing::ValuesIn(kRealFiles),
                         [](const ::testing::TestParamInfo<RealFile>& info) { return realfiles::CaseName(info.param); });

// The rows whose decoder holds pictures back.
std::vector<RealFile> HeldBackFiles() {
    std::vector<RealFile> files;
    for (const RealFile& file : kRealFiles) {
        // Pictures of another size are checked through the rescaler in DecodesAsFfmpegDoes.
        if (file.heldBack != 0 && file.droppedAtSizeChange == 0) files.push_back(file);
    }
    return files;
}

INSTANTIATE_TEST_SUITE_P(Ffmpeg, HeldBackTest, ::testing::ValuesIn(HeldBackFiles()),
                         [](const ::testing::TestParamInfo<RealFile>& info) { return realfiles::CaseName(info.param); });

}  // namespace
