// SPDX-License-Identifier: LGPL-2.1-or-later
// Pictures the codec delivers at another size than the declared one are resampled to it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/video/video_standin_fixture.h"
#include "video/rescaler/rescale_reference.h"

namespace {

// Y, U and V of a w x h picture in the 4:2:0 layout (U at w*h, V at w*h + w*h/4), packed.
std::vector<uint8_t> PackPlanes(const uint8_t* y, const uint8_t* u, const uint8_t* v, uint32_t w, uint32_t h) {
    const size_t luma = size_t(w) * h;
    const size_t chroma = size_t(w / 2) * (h / 2);
    std::vector<uint8_t> bytes(y, y + luma);
    bytes.insert(bytes.end(), u, u + chroma);
    bytes.insert(bytes.end(), v, v + chroma);
    return bytes;
}

// What the host must see: the stand-in's picture put through the scalar reference.
std::vector<uint8_t> ExpectedPicture(uint32_t sw, uint32_t sh, uint32_t dw, uint32_t dh, uint32_t seed) {
    std::vector<uint8_t> source(size_t(sw) * sh * 2);
    videostandin::WritePattern(source.data(), sw, sh, seed);
    std::vector<uint8_t> destination(size_t(dw) * dh * 2);
    EXPECT_TRUE(RescalePictureReference(source.data(), sw, sh, destination.data(), dw, dh));
    const size_t p = size_t(dw) * dh;
    const uint8_t* base = destination.data();
    return PackPlanes(base, base + p, base + p + p / 4, dw, dh);
}

}  // namespace

struct ResampleCase {
    const char* name;
    int32_t width;
    int32_t height;
    uint16_t codedWidth;  // sizes the buffers for larger decoded pictures
    uint16_t codedHeight;
    uint32_t decodedWidth;
    uint32_t decodedHeight;
};

class VideoResampleTest : public VideoStandinTest, public ::testing::WithParamInterface<ResampleCase> {};

TEST_P(VideoResampleTest, HostReceivesThePictureAtTheDeclaredSize) {
    const ResampleCase& c = GetParam();
    UseStandin();
    settings.decodedWidth = c.decodedWidth;
    settings.decodedHeight = c.decodedHeight;
    settings.patternSeed = 77;
    Configure();
    HeaderFields fields;
    fields.codedWidth = c.codedWidth;
    fields.codedHeight = c.codedHeight;
    Handle handle = Create(VideoFormat(fourcc::RV40, c.width, c.height), BuildHeader(fields));
    ASSERT_TRUE(handle);
    for (int packet = 0; packet < 2; ++packet) {  // the second runs on storage the first left
        ASSERT_EQ(Feed(handle.get(), MakePacket(0, 12), 400000 * (packet + 1)), 12);
        const VideoPicture* picture = Output(handle.get());
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(picture->width, c.width);
        EXPECT_EQ(picture->height, c.height);
        EXPECT_EQ(picture->strideY, c.width);
        EXPECT_EQ(picture->strideU, c.width / 2);
        const int32_t p = c.width * c.height;
        EXPECT_EQ(picture->planeU, picture->planeY + p);
        EXPECT_EQ(picture->planeV, picture->planeU + p / 4);
        EXPECT_EQ(picture->time, 400000 * (packet + 1));
        EXPECT_EQ(PackPlanes(picture->planeY, picture->planeU, picture->planeV, c.width, c.height),
                  ExpectedPicture(c.decodedWidth, c.decodedHeight, c.width, c.height, 77));
        // A host that reads the picture as one block of 3 x p / 2 bytes finds the black picture's
        // 128 in the bytes between and behind the chroma planes (odd sizes), as Open left them.
        const uint8_t* block = picture->planeY;
        const size_t chroma = size_t(c.width / 2) * (c.height / 2);
        for (size_t i = size_t(p) + chroma; i < size_t(p) + size_t(p) / 4; ++i) EXPECT_EQ(block[i], 128) << i;
        for (size_t i = size_t(p) + size_t(p) / 4 + chroma; i < size_t(p) * 3 / 2; ++i) EXPECT_EQ(block[i], 128) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, VideoResampleTest,
    ::testing::Values(ResampleCase{"Grow320x240To640x480", 640, 480, 640, 480, 320, 240},
                      ResampleCase{"Shrink640x480To320x240", 320, 240, 640, 480, 640, 480},
                      ResampleCase{"WidthOnly", 320, 240, 320, 240, 160, 240},
                      ResampleCase{"HeightOnly", 320, 240, 320, 240, 320, 200},
                      ResampleCase{"WiderButShorter", 176, 144, 352, 288, 352, 96},
                      ResampleCase{"OddDeclaredSize", 175, 99, 176, 144, 176, 144},
                      ResampleCase{"OddDecodedSize", 176, 144, 176, 144, 175, 99}),
    [](const ::testing::TestParamInfo<ResampleCase>& info) { return std::string(info.param.name); });

class VideoSizeListBufferTest : public VideoStandinTest {};

TEST_F(VideoSizeListBufferTest, PictureOfASizeFromTheSizeListIsKept) {
    UseStandin();
    settings.decodedWidth = 128;
    settings.decodedHeight = 96;
    settings.patternSeed = 5;
    Configure();
    HeaderFields fields;
    fields.codedFourcc = fourcc::RV30;
    fields.codedWidth = 64;
    fields.codedHeight = 48;
    fields.version = 0x30000000;
    fields.subFormat = 2u << 16;  // three pairs: coded size, 128 x 96, and 8 x 8
    fields.extraSizes[0] = 32;
    fields.extraSizes[1] = 24;
    fields.extraSizes[2] = 2;
    fields.extraSizes[3] = 2;
    Handle handle = Create(VideoFormat(fourcc::RV30, 64, 48), BuildHeader(fields));
    ASSERT_TRUE(handle);
    Feed(handle.get(), MakePacket(0, 12), 400000);
    const VideoPicture* picture = Output(handle.get());
    ASSERT_NE(picture, nullptr) << "128 x 96 needs 18432 bytes, more than 2 x 64 x 48";
    EXPECT_EQ(PackPlanes(picture->planeY, picture->planeU, picture->planeV, 64, 48),
              ExpectedPicture(128, 96, 64, 48, 5));
}
