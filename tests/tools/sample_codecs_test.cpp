// SPDX-License-Identifier: LGPL-2.1-or-later
// The sample codec libraries on their own: they keep to the buffer sizes they are given, since
// the plug-in does not tell the video codec the size of its picture buffer.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "codecapi/audio_codec_api.h"
#include "tests/support/codec_test_env.h"
#include "tools/samples/sample_formats.h"
#include "codecapi/video_codec_api.h"

namespace {

// Loads the sample video and audio codec DLLs from the test program's own folder and calls them
// directly through their exported functions. Library holds the module for one test; pointers
// returned by Get are usable only while it lives, so each test declares it first and releases its
// codec instance before the scope ends. Calls follow the codec's order: open or init, then
// transform or decode, then free. Buffers whose bytes are checked start as 0xEE, so that a write
// where none belongs shows up.
class Library {
public:
    explicit Library(const char16_t* name) {
        const std::u16string path = testenv::ExeFolder() + name;
        module_ = LoadLibraryW(reinterpret_cast<const wchar_t*>(path.c_str()));
    }
    ~Library() {
        if (module_ != nullptr) FreeLibrary(module_);
    }
    template <typename Fn>
    Fn Get(const char* name) const {
        // The step through void* avoids compiler warnings about casting between unrelated function
        // types. Nothing checks Fn against the export, so a wrong alias still compiles.
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }
    bool Loaded() const { return module_ != nullptr; }

private:
    HMODULE module_ = nullptr;
};

// Builds an uncompressed picture: magic, size, coding byte and a zero, then picture bytes of 0x55,
// which the tests can tell from the 0xEE fill.
std::vector<uint8_t> RawPicture(uint16_t width, uint16_t height) {
    std::vector<uint8_t> out(samples::kPictureMagic, samples::kPictureMagic + 4);
    samples::PutLittle16(out, width);
    samples::PutLittle16(out, height);
    out.insert(out.end(), {samples::kCodingRaw, 0});
    out.resize(out.size() + samples::PictureBytes(width, height), 0x55);
    return out;
}

TEST(SampleVideoCodec, WritesOnlyPicturesThatFitTheAnnouncedSize) {
    const Library lib(u"sample_rv40.dll");
    ASSERT_TRUE(lib.Loaded());
    auto init = lib.Get<VideoInitFn>("RV40toYUV420Init");
    auto transform = lib.Get<VideoTransformFn>("RV40toYUV420Transform");
    auto release = lib.Get<VideoFreeFn>("RV40toYUV420Free");
    // A missing export comes back as null; stop here rather than call through it.
    ASSERT_TRUE(init && transform && release);

    const VideoInitRecord record{kVideoInitRecordType, 160, 120, 0, 0, 0, kVideoInitOutputType, 0x40000000};
    void* instance = nullptr;
    ASSERT_GE(init(&record, &instance), 0);
    const size_t capacity = 160 * 120 * 3 / 2;
    const uint8_t segments[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    // 160x120 fills the 28800 bytes exactly, 80x60 needs a quarter of them, and 162x120 is only
    // 360 bytes too large, which catches a loose check. One instance serves all four.
    for (const auto& size : {std::pair<uint16_t, uint16_t>{160, 120}, {80, 60}, {320, 240}, {162, 120}}) {
        SCOPED_TRACE(testing::Message() << size.first << "x" << size.second);
        const std::vector<uint8_t> payload = RawPicture(size.first, size.second);
        // The 64 spare bytes keep buffer[written] readable when the picture fills the whole
        // capacity.
        std::vector<uint8_t> buffer(capacity + 64, 0xEE);
        const TransformInput input{uint32_t(payload.size()), 0, 0, segments, 0, 40};
        TransformOutput output{};
        const int32_t status = transform(payload.data(), buffer.data(), &input, &output, instance);
        const size_t written = samples::PictureBytes(size.first, size.second);
        if (written <= capacity) {
            EXPECT_GE(status, 0);
            EXPECT_EQ(output.pictureFlags & kPictureProduced, kPictureProduced);
            EXPECT_EQ(output.decodedWidth, size.first);
            EXPECT_EQ(output.timeMs, 40u);
            EXPECT_EQ(buffer[written - 1], 0x55);
            EXPECT_EQ(buffer[written], 0xEE);
        } else {
            EXPECT_LT(status, 0);
            EXPECT_EQ(buffer[0], 0xEE) << "nothing written for a picture larger than announced";
        }
    }
    // A segment table that does not start at offset 0 is refused.
    const uint8_t badSegments[8] = {1, 0, 0, 0, 4, 0, 0, 0};
    // The payload has the announced size, so only the segment table gives a reason to refuse.
    const std::vector<uint8_t> payload = RawPicture(160, 120);
    std::vector<uint8_t> buffer(capacity);
    const TransformInput input{uint32_t(payload.size()), 0, 0, badSegments, 0, 0};
    TransformOutput output{};
    EXPECT_LT(transform(payload.data(), buffer.data(), &input, &output, instance), 0);
    release(instance);
}

TEST(SampleAudioCodec, KeepsToTheCapacityItIsGiven) {
    const Library lib(u"sample_cook.dll");
    ASSERT_TRUE(lib.Loaded());
    auto open = lib.Get<RAOpenCodec2Fn>("RAOpenCodec2");
    auto openAgain = lib.Get<RAOpenCodecFn>("RAOpenCodec");
    auto initDecoder = lib.Get<RAInitDecoderFn>("RAInitDecoder");
    auto decode = lib.Get<RADecodeFn>("RADecode");
    auto freeDecoder = lib.Get<RAFreeDecoderFn>("RAFreeDecoder");
    auto close = lib.Get<RACloseCodecFn>("RACloseCodec");
    ASSERT_TRUE(open && openAgain && initDecoder && decode && freeDecoder && close);

    void* instance = nullptr;
    ASSERT_GE(open(&instance, "C:\\codecs\\"), 0);
    void* first = instance;
    ASSERT_GE(openAgain(&instance), 0);
    EXPECT_EQ(instance, first) << "the second open keeps the instance the first made";
    const uint8_t codecData[4] = {'S', 'P', 'C', 'M'};
    const AudioInitRecord record{8000, 16, 1, kInitRecordFixedValue, 25, 104, 4, codecData};
    ASSERT_GE(initDecoder(instance, &record), 0);

    // The 4-byte header and 100 sample bytes make 104, the coded frame size in the init record.
    std::vector<uint8_t> frame{'S', 'A', 50, 0};  // 50 samples of 2 bytes
    frame.resize(104, 0x11);
    for (int32_t capacity : {100, 99, 0}) {
        std::vector<uint8_t> pcm(128, 0xEE);
        // Holds the room in pcm before the call and the bytes written after it, so each pass sets
        // it afresh.
        int32_t length = capacity;
        const int32_t status = decode(instance, frame.data(), int32_t(frame.size()), pcm.data(), &length, -1);
        if (capacity >= 100) {
            EXPECT_GE(status, 0);
            EXPECT_EQ(length, 100);
        } else {
            EXPECT_LT(status, 0) << capacity;
            EXPECT_EQ(length, 0);
            EXPECT_EQ(pcm[0], 0xEE);
        }
        EXPECT_EQ(pcm[100], 0xEE);
    }
    // Ample room leaves the frame length of 103 as the only reason to refuse.
    int32_t length = 1000;
    std::vector<uint8_t> pcm(1000);
    EXPECT_LT(decode(instance, frame.data(), 103, pcm.data(), &length, -1), 0) << "frames are coded-frame-size long";
    freeDecoder(instance);
    close(instance);
}

}  // namespace
