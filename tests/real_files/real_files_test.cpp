// Files ffmpeg writes, decoded through the plug-in and the open codec libraries exactly as a host
// drives them: every picture equal to ffmpeg's own decode of the same file, every PCM sample
// equal (floating-point decoders: within one level, and how often that happens is printed).
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>

#include "tests/real_files/real_files.h"
#include "tests/support/codec_test_env.h"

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
    // Frames that gave no picture: only those the decoder still holds at the end.
    EXPECT_EQ(d.summary.framesRefused, file.heldBack + file.droppedAtSizeChange);
    if (file.probed) {
        // What the host is handed has the size, rate and channels ffmpeg's demuxer reports.
        const std::map<std::string, std::string> probe = realfiles::ReadProbe(file);
        ASSERT_FALSE(probe.empty());
        if (file.video) {
            EXPECT_EQ(std::to_string(d.width), probe.at("width"));
            EXPECT_EQ(std::to_string(d.height), probe.at("height"));
        }
        if (file.audio) {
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
        EXPECT_EQ(d.pictures.size() / d.pictureBytes + file.heldBack, reference.size() / d.pictureBytes)
            << "pictures out of the plug-in and of ffmpeg";
        EXPECT_EQ(a.equal, a.compared) << "first differing picture " << a.firstDifference;
        // The pictures carry the times ffmpeg gives them: the first and the last one out.
        const std::vector<realfiles::ReferencePicture> times = realfiles::ReadTimes(file);
        ASSERT_GT(times.size(), file.heldBack);
        const double last = times[times.size() - 1 - file.heldBack].seconds;
        EXPECT_NEAR(double(d.summary.firstPictureTime), times.front().seconds * 1e7, 1e4);
        EXPECT_NEAR(double(d.summary.lastPictureEnd) - 1e7 / d.summary.frameRate, last * 1e7, 1e4);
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

INSTANTIATE_TEST_SUITE_P(Ffmpeg, RealFileTest, ::testing::ValuesIn(kRealFiles),
                         [](const ::testing::TestParamInfo<RealFile>& info) { return realfiles::CaseName(info.param); });

}  // namespace
