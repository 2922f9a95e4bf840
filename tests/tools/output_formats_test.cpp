// SPDX-License-Identifier: LGPL-2.1-or-later
// What rmhost's writers put in their files beyond the bytes the plug-in hands over: the Y4M
// frame rate, the silence of a WAV, the PNG's colours; and the text conversions of its messages.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/fourcc.h"
#include "tests/support/codec_test_env.h"
#include "tests/tools/rm_test_files.h"
#include "tools/rmhost/output_file.h"
#include "tools/rmhost/png_writer.h"
#include "tools/rmhost/text.h"
#include "tools/rmhost/wav_writer.h"
#include "tools/rmhost/y4m_writer.h"

#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wsign-compare"
#endif
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#include "stb_image.h"
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace {

using rmtest::PathOf;
using rmtest::ReadFile;

// Rates come out as reduced fractions: 12.5 is 25:2, and 23.456 is 23456:1000 divided by 8, hence
// 2932:125. The NTSC family must keep its 1001 denominator, and a rate of 0 falls back to 25:1, so
// the ratio still has a usable numerator.
TEST(Y4mFrameRate, WholeNtscAndOtherRates) {
    const struct {
        double fps;
        const char* ratio;
    } cases[] = {
        {10, "10:1"},          {25, "25:1"},           {30000 / 1001.0, "30000:1001"}, {24000 / 1001.0, "24000:1001"},
        {12.5, "25:2"},        {0, "25:1"},            {0.5, "1:2"},                   {60000 / 1001.0, "60000:1001"},
        {23.456, "2932:125"},
    };
    for (const auto& c : cases) EXPECT_EQ(rmhost::FrameRateRatio(c.fps), c.ratio) << c.fps;
}

// A gap in the sound is the format's zero level: 128 in unsigned 8-bit PCM, 0 in signed 16-bit.
TEST(WavSilence, IsTheZeroLevelOfTheFormat) {
    // Declared outside the loop, so both depths write to the same path and the second pass
    // replaces the first one's file.
    const testenv::TempFolder work;
    for (const int bits : {8, 16}) {
        SCOPED_TRACE(bits);
        const std::filesystem::path path = PathOf(work.Path()) / L"silence.wav";
        {
            // The inner scope destroys the writer before the file is read back.
            rmhost::WavWriter wav(path);
            AudioBlock block{};
            block.sampleRate = 8000;
            block.channels = 2;
            block.bitsPerSample = bits;
            ASSERT_TRUE(wav.Accept(block));
            // The argument counts bytes, not samples: 12 bytes are 6 stereo frames at 8 bits but 3
            // at 16 bits, and the file grows by 12 either way.
            wav.WriteSilence(12);
            wav.Commit();
        }
        const std::vector<uint8_t> bytes = ReadFile(path);
        // 44 bytes is the plain PCM WAV header, so the data starts at index 44.
        ASSERT_EQ(bytes.size(), 44u + 12);
        for (size_t i = 44; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], bits == 8 ? 128 : 0) << "byte " << i;
    }
}

// Studio-range BT.601 colours come out as their RGB colours: a picture 2 wide and 4 high whose
// top half is one colour and bottom half another (its chroma rows differ).
TEST(PngColours, AreThoseOfThePicture) {
    const struct {
        const char* name;
        uint8_t y, u, v;
        uint8_t rgb[3];
    } colours[] = {
        {"white", 235, 128, 128, {255, 255, 255}}, {"black", 16, 128, 128, {0, 0, 0}},
        {"red", 81, 90, 240, {255, 0, 0}},         {"green", 145, 54, 34, {0, 255, 0}},
        {"blue", 41, 240, 110, {0, 0, 255}},
    };
    const testenv::TempFolder work;
    // Each colour is also paired with itself, which gives 25 pictures, 5 of them uniform.
    for (const auto& top : colours) {
        for (const auto& bottom : colours) {
            SCOPED_TRACE(std::string(top.name) + " over " + bottom.name);
            // Chroma is halved both ways: a 2 by 4 picture has 8 luma samples but one chroma
            // column of two rows. Row 0 of u and v covers the top four pixels, row 1 the bottom
            // four.
            uint8_t luma[8], u[2] = {top.u, bottom.u}, v[2] = {top.v, bottom.v};
            std::memset(luma, top.y, 4);
            std::memset(luma + 4, bottom.y, 4);
            VideoPicture picture{};
            picture.width = 2;
            picture.height = 4;
            picture.planeY = luma;
            picture.planeU = u;
            picture.planeV = v;
            picture.strideY = 2;
            picture.strideU = picture.strideV = 1;
            const std::filesystem::path path = PathOf(work.Path()) / L"colour.png";
            {
                rmhost::OutputFile out(path);
                rmhost::WritePicturePng(out, picture);
                out.Commit();
            }
            const std::vector<uint8_t> png = ReadFile(path);
            int width = 0, height = 0, channels = 0;
            // The last argument forces three bytes per pixel whatever the file stores; `channels`
            // receives the file's own count and is not checked.
            stbi_uc* rgb = stbi_load_from_memory(png.data(), int(png.size()), &width, &height, &channels, 3);
            ASSERT_NE(rgb, nullptr);
            ASSERT_EQ(width, 2);
            ASSERT_EQ(height, 4);
            for (int pixel = 0; pixel < 8; ++pixel) {
                const uint8_t* want = pixel < 4 ? top.rgb : bottom.rgb;
                for (int k = 0; k < 3; ++k) {
                    // The integer YUV values only approximate the pure colours. Red (81, 90, 240)
                    // gives R = 1.164 * 65 + 1.596 * 112, about 254.4, so an exact comparison with
                    // 255 could fail on rounding.
                    EXPECT_NEAR(rgb[pixel * 3 + k], want[k], 2) << "pixel " << pixel << " component " << k;
                }
            }
            stbi_image_free(rgb);
        }
    }
}

// The cases sit on the edges where the UTF-8 length changes: U+007F/U+0080, U+07FF/U+0800 and
// U+FFFF/U+10000. From U+10000 on, UTF-16 needs a surrogate pair, and U+10FFFF is the last code
// point.
TEST(HostText, Utf8AndUtf16ForEveryLengthOfSequence) {
    const struct {
        std::u16string utf16;
        std::string utf8;
    } cases[] = {
        {u"a", "a"},
        {u"\u007f\u0080", "\x7f\xc2\x80"},
        {u"\u07ff\u0800", "\xdf\xbf\xe0\xa0\x80"},
        {u"\uffff", "\xef\xbf\xbf"},
        {u"\U00010000", "\xf0\x90\x80\x80"},
        {u"\U0001F600 x", "\xf0\x9f\x98\x80 x"},
        {u"\U0010FFFF", "\xf4\x8f\xbf\xbf"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rmhost::Utf8(c.utf16), c.utf8);
        EXPECT_EQ(rmhost::Utf16(c.utf8), c.utf16);
    }
}

TEST(HostText, FourccsAreFourCharacters) {
    uint32_t code = 0;
    EXPECT_TRUE(rmhost::ParseFourcc("COOK", code));
    EXPECT_EQ(code, MakeFourcc('C', 'O', 'O', 'K'));
    // Only a length of exactly four is accepted: the empty text, one character too few and one too
    // many all fail.
    for (const char* text : {"", "COO", "COOKS"}) EXPECT_FALSE(rmhost::ParseFourcc(text, code)) << text;
}

}  // namespace
