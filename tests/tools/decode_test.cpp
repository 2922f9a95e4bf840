// decode end to end: the sample file through the built plug-in and the sample codec libraries,
// as rmhost does it, with checks on the Y4M, the WAV and the PNG; and the failures a user meets.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/codec_test_env.h"
#include "tools/rmhost/decode.h"
#include "tools/rmhost/host_error.h"
#include "tools/rmhost/text.h"
#include "tools/rmwrite/sample_file.h"
#include "tools/samples/sample_pattern.h"

namespace {

namespace fs = std::filesystem;

fs::path PathOf(const std::u16string& text) { return fs::path(std::wstring(text.begin(), text.end())); }

std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

uint32_t Little(const std::vector<uint8_t>& b, size_t at, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | b[at + i];
    return value;
}

class DecodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        bytes_ = rmwrite::MakeSampleFile(options_, &facts_);
        input_ = PathOf(work_.Path()) / L"sample.rm";
        WriteFile(input_, bytes_);
        codecs_.Place(u"drvc.dll", u"sample_rv40.dll");
        codecs_.Place(u"COOK.dll", u"sample_cook.dll");
    }

    rmhost::DecodeOptions Options() const {
        rmhost::DecodeOptions o;
        o.input = input_;
        o.codecs = PathOf(codecs_.Path());
        o.plugin = PathOf(testenv::ExeFolder() + u"rmvbdec.dll");
        o.quiet = true;
        return o;
    }

    testenv::PrivateClassesRoot root_;  // whatever the machine's registry says is hidden
    testenv::TempFolder work_, codecs_, empty_, wrong_;
    rmwrite::SampleFileOptions options_;
    rmwrite::SampleFileFacts facts_;
    std::vector<uint8_t> bytes_;
    fs::path input_;
};

TEST_F(DecodeTest, SampleFileGivesY4mWavAndPng) {
    rmhost::DecodeOptions o = Options();
    o.videoOut = PathOf(work_.Path()) / L"out.y4m";
    o.audioOut = PathOf(work_.Path()) / L"out.wav";
    o.pngOut = PathOf(work_.Path()) / L"frame.png";
    o.pngFrame = 12;
    const rmhost::DecodeSummary s = rmhost::RunDecode(o, nullptr);

    EXPECT_EQ(s.packetsRead, facts_.videoPackets + facts_.audioPackets);
    EXPECT_EQ(s.framesAssembled, options_.frameCount);
    EXPECT_EQ(s.pictures, options_.frameCount);
    EXPECT_EQ(s.firstPictureTime, 0);
    EXPECT_EQ(s.lastPictureEnd, int64_t(options_.frameCount) * 1000000);
    EXPECT_EQ(s.pcmBytes, facts_.audioSampleFrames * 2);

    // Y4M: every picture at the declared size, the full-size ones exactly as written.
    const std::vector<uint8_t> y4m = ReadFile(o.videoOut);
    const std::string header = "YUV4MPEG2 W320 H240 F10:1 Ip A1:1 C420jpeg\n";
    ASSERT_GE(y4m.size(), header.size());
    EXPECT_EQ(std::string(y4m.begin(), y4m.begin() + header.size()), header);
    const size_t frameBytes = 320 * 240 * 3 / 2;
    ASSERT_EQ(y4m.size(), header.size() + options_.frameCount * (6 + frameBytes));
    for (uint32_t i = 0; i < options_.frameCount; ++i) {
        const size_t at = header.size() + i * (6 + frameBytes);
        ASSERT_EQ(std::memcmp(&y4m[at], "FRAME\n", 6), 0) << i;
        if (i >= options_.smallFrom && i < options_.smallTo) continue;  // rescaled by the plug-in
        const std::vector<uint8_t> want = samples::TestPattern(320, 240, i, options_.frameCount);
        EXPECT_EQ(std::memcmp(&y4m[at + 6], want.data(), frameBytes), 0) << "picture " << i;
    }

    // WAV: the stream's format, and the tone sample for sample: the de-interleaving undid the writer's.
    const std::vector<uint8_t> wav = ReadFile(o.audioOut);
    ASSERT_GE(wav.size(), 44u);
    EXPECT_EQ(std::string(wav.begin(), wav.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(wav.begin() + 8, wav.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(Little(wav, 20, 2), 1u);      // PCM
    EXPECT_EQ(Little(wav, 22, 2), 1u);      // channels
    EXPECT_EQ(Little(wav, 24, 4), 22050u);  // sample rate
    EXPECT_EQ(Little(wav, 28, 4), 44100u);  // bytes per second
    EXPECT_EQ(Little(wav, 32, 2), 2u);      // block align
    EXPECT_EQ(Little(wav, 34, 2), 16u);     // bits
    EXPECT_EQ(std::string(wav.begin() + 36, wav.begin() + 40), "data");
    const uint32_t dataBytes = Little(wav, 40, 4);
    EXPECT_EQ(dataBytes, facts_.audioSampleFrames * 2);
    EXPECT_EQ(Little(wav, 4, 4), 36 + dataBytes);
    ASSERT_EQ(wav.size(), 44 + size_t(dataBytes));
    for (uint64_t n = 0; n < facts_.audioSampleFrames; ++n) {
        if (int16_t(Little(wav, 44 + 2 * n, 2)) != samples::ToneSample(n, options_.sampleRate)) {
            ADD_FAILURE() << "sample " << n << " differs";
            break;
        }
    }

    const std::vector<uint8_t> png = ReadFile(o.pngOut);
    ASSERT_GE(png.size(), 8u);
    EXPECT_EQ(std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8), 0);
    EXPECT_TRUE(s.pngWritten);
}

TEST_F(DecodeTest, CodecsFolderLeavesNoRegistryKeyBehind) {
    const std::wstring key = L"Software\\rmvbdec-rmhost-" + std::to_wstring(GetCurrentProcessId());
    rmhost::DecodeOptions o = Options();
    o.videoOut = PathOf(work_.Path()) / L"out.y4m";
    rmhost::RunDecode(o, nullptr);
    HKEY opened = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened), ERROR_FILE_NOT_FOUND);
    if (opened != nullptr) RegCloseKey(opened);
}

TEST_F(DecodeTest, UserFacingFailures) {
    const struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&, rmhost::DecodeOptions&)> prepare;
        const char* message;
    } cases[] = {
        {"not RealMedia", [](std::vector<uint8_t>& b, rmhost::DecodeOptions&) { b.assign(64, 'x'); },
         "not a RealMedia file"},
        {"truncated", [](std::vector<uint8_t>& b, rmhost::DecodeOptions&) { b.resize(b.size() / 2); }, "truncated"},
        {"no catalogue row",
         [](std::vector<uint8_t>& b, rmhost::DecodeOptions&) {
             const auto at = std::search(b.begin(), b.end(), std::begin("VIDORV40"), std::end("VIDORV40") - 1);
             at[6] = '9';  // RV90
         },
         "stream 0 (RV90): no decoder in the plug-in's catalogue"},
        {"no codec library",
         [this](std::vector<uint8_t>&, rmhost::DecodeOptions& o) { o.codecs = PathOf(empty_.Path()); },
         "codec library not found (drvc.dll or drv43260.dll); run `rmhost probe RV40`"},
        {"library without the entry points",
         [this](std::vector<uint8_t>&, rmhost::DecodeOptions& o) {
             wrong_.Place(u"drvc.dll", u"sample_cook.dll");
             o.codecs = PathOf(wrong_.Path());
         },
         "drvc.dll lacks entry points the plug-in needs (CustomMessage, Free, HiveMessage, Init, Transform)"},
        {"stream header refused",
         [](std::vector<uint8_t>& b, rmhost::DecodeOptions&) {
             const char magic[] = "SPCM";
             *std::search(b.begin(), b.end(), magic, magic + 4) = 'X';  // the sample codec's codec data
         },
         "stream 1 (COOK): the stream could not be opened with"},
        {"frame past the end", [](std::vector<uint8_t>&, rmhost::DecodeOptions& o) {
             o.pngOut = o.input.parent_path() / L"late.png";
             o.pngFrame = 1000;
         },
         "only 30 pictures"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = bytes_;
        rmhost::DecodeOptions o = Options();
        c.prepare(bytes, o);
        WriteFile(input_, bytes);
        try {
            rmhost::RunDecode(o, nullptr);
            ADD_FAILURE() << "decoded";
        } catch (const rmhost::HostError& error) {
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

}  // namespace
