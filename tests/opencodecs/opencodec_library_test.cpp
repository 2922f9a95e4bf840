// SPDX-License-Identifier: LGPL-2.1-or-later
// The built open codec libraries driven through their entry points: every kind of stream is
// set up, random bytes never crash a decoder or make it write beyond what the caller gave, and
// the handles and set-up behave as the plug-in relies on.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <thread>
#include <utility>
#include <vector>

#include "tests/opencodecs/opencodec_exercise.h"
#include "tests/opencodecs/opencodec_fixtures.h"
#include "tests/support/guarded_bytes.h"
#include "tests/support/process_resources.h"
#include "codecapi/video_codec_api.h"

namespace opencodectest {
namespace {

std::string Narrow(const wchar_t* text) {
    std::string narrow;
    for (; *text != 0; ++text) narrow.push_back(char(*text));
    return narrow;
}

class Library {
public:
    explicit Library(const wchar_t* file) : module_(LoadLibraryW((CodecsFolder() + file).c_str())) {}
    ~Library() {
        if (module_ != nullptr) FreeLibrary(module_);
    }
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    HMODULE get() const { return module_; }

private:
    HMODULE module_;
};

TEST(OpenCodecLibraries, AudioStreamsSetUpAndSurviveRandomFrames) {
    for (const AudioStream& stream : AudioStreams()) {
        Library library(stream.file);
        ASSERT_NE(library.get(), nullptr) << Narrow(stream.file);
        Findings findings;
        ExerciseAudio(library.get(), stream, 300, 7, findings);
        EXPECT_EQ(findings.problems, "") << Narrow(stream.file);
    }
}

TEST(OpenCodecLibraries, VideoStreamsSetUpAndSurviveRandomPackets) {
    for (const wchar_t* file : {L"drvc.dll", L"drv2.dll", L"drvi.dll"}) {
        Library library(file);
        ASSERT_NE(library.get(), nullptr);
        for (const VideoStream& stream : VideoStreams()) {
            Findings findings;
            ExerciseVideo(library.get(), stream, 300, 11, findings);
            EXPECT_EQ(findings.problems, "") << stream.name;
        }
    }
}

TEST(OpenCodecLibraries, VideoRefusesVersionsWithoutDecoder) {
    Library library(L"drvc.dll");
    const auto init = ResolveVideo(library.get(), "RV40toYUV420").init;
    ASSERT_NE(init, nullptr);
    for (uint32_t version : {0x00000000u, 0x50000000u, 0xF0000001u}) {
        VideoInitRecord record{kVideoInitRecordType, 32, 32, 0, 0, 0, kVideoInitOutputType, version};
        void* instance = nullptr;
        EXPECT_LT(init(&record, &instance), 0) << std::hex << version;
        EXPECT_EQ(instance, nullptr);
    }
    VideoInitRecord empty{kVideoInitRecordType, 0, 32, 0, 0, 0, kVideoInitOutputType, 0x40000000};
    void* instance = nullptr;
    EXPECT_LT(init(&empty, &instance), 0);
}

// A coded size beyond the largest picture a stream may have (2^24 pixels) is refused at Init,
// before libavcodec could be opened at it; the largest ones are served.
TEST(OpenCodecLibraries, VideoRefusesPicturesNoStreamMayHave) {
    Library library(L"drvc.dll");
    const VideoEntries rv = ResolveVideo(library.get(), "RV40toYUV420");
    ASSERT_TRUE(rv.Complete());
    const struct {
        uint16_t width, height;
        uint32_t version;
        bool accepted;
    } cases[] = {
        {4096, 4096, 0x40000000, true},   {16384, 1024, 0x20000000, true}, {65535, 256, 0x10000000, true},
        {4097, 4096, 0x40000000, false},  {8192, 2049, 0x30000000, false}, {20480, 10240, 0x10000000, false},
        {65535, 65535, 0x20000000, false},
    };
    for (const auto& c : cases) {
        VideoInitRecord record{kVideoInitRecordType, c.width, c.height, 0, 0, 0, kVideoInitOutputType, c.version};
        void* instance = nullptr;
        const int32_t status = rv.init(&record, &instance);
        EXPECT_EQ(status >= 0, c.accepted) << c.width << " x " << c.height;
        EXPECT_EQ(instance != nullptr, c.accepted) << c.width << " x " << c.height;
        if (instance != nullptr) rv.release(instance);
    }
}

// A RealVideo 4.0 key frame coding 8192 x 8192 in a stream announced at 32 x 32 is refused
// before libavcodec sees it: the decoder makes no room for a picture that could never be handed
// over (about 100 MB), while it stays open for pictures of the announced size.
TEST(OpenCodecLibraries, VideoRefusesPicturesLargerThanAnnouncedUnread) {
    Library library(L"drvc.dll");
    const VideoEntries rv = ResolveVideo(library.get(), "RV40toYUV420");
    ASSERT_TRUE(rv.Complete());
    VideoInitRecord record{kVideoInitRecordType, 32, 32, 0, 0, 0, kVideoInitOutputType, 0x40000000};
    void* instance = nullptr;
    ASSERT_GE(rv.init(&record, &instance), 0);
    // Slice header: key frame, quantiser 10, both sizes sent explicitly (8 x 0xFF then 8, in
    // quarters), first macroblock 0; then bytes for the macroblocks.
    std::vector<uint8_t> frame = {0x0A, 0x00, 0x00, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xF8, 0x47,
                                  0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x84, 0x00, 0x00, 0x00};
    for (int i = 0; i < 400; ++i) frame.push_back(uint8_t(i * 37 + 11));
    const uint8_t table[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    std::vector<uint8_t> picture(2 * 32 * 32, 0xE7);
    const uint64_t before = testenv::PrivateCommittedBytes();
    for (uint32_t packet = 0; packet < 2; ++packet) {
        const TransformInput input = {uint32_t(frame.size()), 0, 0, table, 0, 40 * packet};
        TransformOutput output{};
        EXPECT_LT(rv.transform(frame.data(), picture.data(), &input, &output, instance), 0);
        EXPECT_EQ(output.pictureFlags & kPictureProduced, 0u);
    }
    const uint64_t after = testenv::PrivateCommittedBytes();
    EXPECT_LT(after, before + (16u << 20)) << "committed bytes grew by " << (after - before);
    EXPECT_TRUE(std::all_of(picture.begin(), picture.end(), [](uint8_t v) { return v == 0xE7; }));
    rv.release(instance);
}

// A packet without payload ends the stream: before any picture, and from a decoder that holds
// none back (RealVideo 1.0), it gives no picture and writes nothing; the decoder then starts
// afresh, and the same key frame decodes to the same picture.
TEST(OpenCodecLibraries, VideoPacketWithoutPayloadEndsTheStream) {
    Library library(L"drvc.dll");
    const VideoEntries rv = ResolveVideo(library.get(), "RV20toYUV420");
    ASSERT_TRUE(rv.Complete());
    VideoInitRecord record{kVideoInitRecordType, 32, 32, 0, 0, 0, kVideoInitOutputType, 0x10000000};
    void* instance = nullptr;
    ASSERT_GE(rv.init(&record, &instance), 0);
    const std::vector<uint8_t>& coded = Rv10Picture();
    const uint8_t table[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    const size_t pictureBytes = 32 * 32 * 3 / 2;
    const auto call = [&](const uint8_t* payload, uint32_t length, std::vector<uint8_t>& picture) {
        const TransformInput input = {length, 0, 0, table, 0, 40};
        TransformOutput output{};
        const int32_t status = rv.transform(payload, picture.data(), &input, &output, instance);
        return status < 0 ? -1 : int((output.pictureFlags & kPictureProduced) != 0);
    };
    std::vector<uint8_t> untouched(2 * 32 * 32, 0x3C);
    std::vector<uint8_t> first(2 * 32 * 32, 0), again(2 * 32 * 32, 0);
    EXPECT_EQ(call(nullptr, 0, untouched), 0) << "before any packet";
    ASSERT_EQ(call(coded.data(), uint32_t(coded.size()), first), 1);
    EXPECT_EQ(call(coded.data(), 0, untouched), 0) << "after a picture";
    EXPECT_TRUE(std::all_of(untouched.begin(), untouched.end(), [](uint8_t v) { return v == 0x3C; }));
    ASSERT_EQ(call(coded.data(), uint32_t(coded.size()), again), 1) << "after the end";
    EXPECT_TRUE(std::equal(first.begin(), first.begin() + pictureBytes, again.begin()));
    rv.release(instance);
}

TEST(OpenCodecLibraries, AudioHandlesAreCheckedBeforeUse) {
    Library library(L"COOK.dll");
    const AudioEntries ra = ResolveAudio(library.get());
    ASSERT_TRUE(ra.Complete());
    const auto open = ra.open;
    const auto decode = ra.decode;
    const auto close = ra.close;
    int foreign = 0;
    EXPECT_LT(close(&foreign), 0);
    uint8_t frame[16] = {};
    uint8_t pcm[64];
    int32_t pcmLength = sizeof(pcm);
    EXPECT_LT(decode(&foreign, frame, sizeof(frame), pcm, &pcmLength, -1), 0);
    EXPECT_EQ(pcmLength, 0);

    // An instance not yet set up decodes nothing; a handle field holding something else gets a
    // new instance.
    void* instance = &foreign;
    ASSERT_GE(open(&instance), 0);
    EXPECT_NE(instance, &foreign);
    pcmLength = sizeof(pcm);
    EXPECT_LT(decode(instance, frame, sizeof(frame), pcm, &pcmLength, -1), 0);
    EXPECT_EQ(pcmLength, 0);
    EXPECT_GE(close(instance), 0);
    EXPECT_LT(close(instance), 0);
}

// The whole video path: the segment table put back in front of the payload, the picture written
// in the plug-in's layout at the decoded size, the packet's time carried to the picture.
TEST(OpenCodecLibraries, VideoDecodesARealPicture) {
    Library library(L"drvc.dll");
    const VideoEntries rv = ResolveVideo(library.get(), "RV20toYUV420");
    ASSERT_TRUE(rv.Complete());
    const auto init = rv.init;
    const auto transform = rv.transform;
    const auto release = rv.release;
    VideoInitRecord record{kVideoInitRecordType, 32, 32, 0, 0, 0, kVideoInitOutputType, 0x10000000};
    void* instance = nullptr;
    ASSERT_GE(init(&record, &instance), 0);
    const std::vector<uint8_t>& coded = Rv10Picture();
    const GuardedBytes payload(coded.data(), coded.size());
    const uint8_t table[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    const GuardedBytes segments(table, sizeof(table));
    // Decoded twice into buffers of different fill: every byte of the picture is written (the
    // two agree), none behind it (the fills stay).
    std::vector<uint8_t> pictures[2];
    for (uint8_t fill : {uint8_t(0x00), uint8_t(0xFF)}) {
        std::vector<uint8_t>& picture = pictures[fill & 1];
        picture.assign(2 * 32 * 32, fill);
        const TransformInput input = {uint32_t(coded.size()), 0, 0, segments.data(), 0, 1234};
        TransformOutput output{};
        ASSERT_GE(transform(payload.data(), picture.data(), &input, &output, instance), 0);
        EXPECT_EQ(output.pictureFlags & kPictureProduced, kPictureProduced);
        EXPECT_EQ(output.timeMs, 1234u);
        EXPECT_EQ(output.decodedWidth, 32u);
        EXPECT_EQ(output.decodedHeight, 32u);
        EXPECT_TRUE(std::all_of(picture.begin() + 32 * 32 * 3 / 2, picture.end(), [&](uint8_t v) { return v == fill; }));
    }
    const size_t pictureBytes = 32 * 32 * 3 / 2;
    EXPECT_TRUE(std::equal(pictures[0].begin(), pictures[0].begin() + pictureBytes, pictures[1].begin()));
    // The test pattern's bars: bright and dark luma in the top row.
    const auto row = std::minmax_element(pictures[0].begin(), pictures[0].begin() + 32);
    EXPECT_GT(*row.second - *row.first, 100);

    // The same frame with a table of two slices whose second starts past the payload: decoded
    // or refused, nothing read beyond the table and the payload (both guarded), and a picture,
    // if one comes out, is the announced one.
    const uint32_t pastTheEnd = uint32_t(coded.size()) + 1000;
    const uint8_t twoEntries[16] = {1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, uint8_t(pastTheEnd), uint8_t(pastTheEnd >> 8), 0, 0};
    const GuardedBytes twoSegments(twoEntries, sizeof(twoEntries));
    const TransformInput twoSlices = {uint32_t(coded.size()), 0, 1, twoSegments.data(), 0, 1274};
    TransformOutput second{};
    std::vector<uint8_t> third(2 * 32 * 32, 0x55);
    if (transform(payload.data(), third.data(), &twoSlices, &second, instance) >= 0 &&
        (second.pictureFlags & kPictureProduced) != 0) {
        EXPECT_EQ(second.decodedWidth, 32u);
        EXPECT_EQ(second.decodedHeight, 32u);
    }
    EXPECT_TRUE(std::all_of(third.begin() + pictureBytes, third.end(), [](uint8_t v) { return v == 0x55; }));
    release(instance);
}

// An RV40 key frame carries its own picture size; one of 160 x 120 in a stream announced at
// 32 x 32 would not fit the frame buffer the plug-in sized: nothing is written beyond it.
TEST(OpenCodecLibraries, VideoNeverWritesBeyondTheAnnouncedPicture) {
    Library library(L"drvc.dll");
    const VideoEntries rv = ResolveVideo(library.get(), "RV40toYUV420");
    ASSERT_TRUE(rv.Complete());
    const auto init = rv.init;
    const auto message = rv.message;
    const auto transform = rv.transform;
    const auto release = rv.release;
    VideoInitRecord record{kVideoInitRecordType, 32, 32, 0, 0, 0, kVideoInitOutputType, 0x40000000};
    void* instance = nullptr;
    ASSERT_GE(init(&record, &instance), 0);
    // Slice header: key frame, quantiser 10, size codes 0 and 0 (160 x 120), first macroblock 0.
    std::vector<uint8_t> frame = {0x0A, 0x00, 0x00, 0x00, 0x00};
    for (int i = 0; i < 400; ++i) frame.push_back(uint8_t(i * 37 + 11));
    const uint8_t table[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    const size_t frameBytes = 2 * 32 * 32;
    for (int packet = 0; packet < 4; ++packet) {
        std::vector<uint8_t> picture(frameBytes + 160 * 120 * 2, 0xE7);
        const TransformInput input = {uint32_t(frame.size()), 0, 0, table, 0, uint32_t(40 * packet)};
        TransformOutput output{};
        const int32_t status = transform(frame.data(), picture.data(), &input, &output, instance);
        if (status >= 0 && (output.pictureFlags & kPictureProduced) != 0) {
            EXPECT_LE(output.decodedWidth * output.decodedHeight, 32u * 32u);
        }
        EXPECT_TRUE(std::all_of(picture.begin() + frameBytes, picture.end(), [](uint8_t v) { return v == 0xE7; }))
            << "written beyond the frame buffer at packet " << packet;
    }
    // A key frame at the announced size (both sides sent explicitly) opens the decoder; new
    // picture sizes then come too late.
    std::vector<uint8_t> announced = {0x0A, 0x00, 0x00, 0x38, 0x47, 0x84, 0x00, 0x00, 0x00};
    for (int i = 0; i < 400; ++i) announced.push_back(uint8_t(i * 37 + 11));
    std::vector<uint8_t> picture(frameBytes, 0);
    const TransformInput input = {uint32_t(announced.size()), 0, 0, table, 0, 200};
    TransformOutput output{};
    transform(announced.data(), picture.data(), &input, &output, instance);
    const uint32_t sizes[] = {32, 32, 16, 16};
    const SizeListMessage list = {kSizeListMessageId, 2, const_cast<uint32_t*>(sizes)};
    EXPECT_LT(message(&list, instance), 0);
    release(instance);
}

struct AudioCall {
    int32_t status;
    int32_t pcmLength;
};

AudioCall DecodeOnce(const Library& library, const AudioInitRecord& record, const std::vector<uint8_t>& frame,
                     int32_t room) {
    const AudioEntries ra = ResolveAudio(library.get());
    void* instance = nullptr;
    if (!ra.Complete() || ra.open(&instance) < 0) return {-1, -1};
    AudioCall call{-1, -1};
    if (ra.init(instance, &record) >= 0) {
        const GuardedBytes bytes(frame.data(), frame.size());
        std::vector<uint8_t> pcm(size_t(room) + 64, 0xE7);
        call.pcmLength = room;
        call.status = ra.decode(instance, bytes.data(), int32_t(frame.size()), pcm.data(), &call.pcmLength, -1);
        if (!std::all_of(pcm.begin() + room, pcm.end(), [](uint8_t v) { return v == 0xE7; })) call.pcmLength = -2;
    }
    ra.freeDecoder(instance);
    ra.close(instance);
    return call;
}

// codecData (null for none) must outlive the record.
AudioInitRecord StereoRecord(uint32_t rate, uint32_t codedFrameSize, const std::vector<uint8_t>* codecData) {
    AudioInitRecord record{};
    record.sampleRate = rate;
    record.bitsPerSample = 16;
    record.channels = 2;
    record.fixedHundred = kInitRecordFixedValue;
    record.codedFrameSize = codedFrameSize;
    record.codecDataLength = codecData != nullptr ? uint32_t(codecData->size()) : 0;
    record.codecData = codecData != nullptr ? codecData->data() : nullptr;
    return record;
}

// DNET frames arrive with the bytes of every word swapped.
TEST(OpenCodecLibraries, DnetDecodesSwappedFrames) {
    Library library(L"DNET.dll");
    std::vector<uint8_t> swapped = Ac3Frame();
    for (size_t i = 0; i + 1 < swapped.size(); i += 2) std::swap(swapped[i], swapped[i + 1]);
    const AudioInitRecord record = StereoRecord(48000, uint32_t(swapped.size()), nullptr);
    const AudioCall decoded = DecodeOnce(library, record, swapped, 192000);
    EXPECT_GE(decoded.status, 0);
    EXPECT_EQ(decoded.pcmLength, 1536 * 2 * 2);
    // A frame without a sync word is refused with no PCM.
    const AudioCall silence = DecodeOnce(library, record, std::vector<uint8_t>(swapped.size(), 0), 192000);
    EXPECT_LT(silence.status, 0);
    EXPECT_EQ(silence.pcmLength, 0);
}

// AAC packets open with their access-unit sizes; the PCM never exceeds the room given.
TEST(OpenCodecLibraries, AacSplitsAccessUnitsWithinTheRoomGiven) {
    Library library(L"RAAC.dll");
    const std::vector<uint8_t>& unit = AacAccessUnit();
    std::vector<uint8_t> packet = {0x00, 0x10, uint8_t(unit.size() >> 8), uint8_t(unit.size())};
    packet.insert(packet.end(), unit.begin(), unit.end());
    const std::vector<uint8_t> config = {2, 0x12, 0x10};
    const AudioInitRecord record = StereoRecord(44100, 0, &config);
    const AudioCall whole = DecodeOnce(library, record, packet, 176400);
    EXPECT_GE(whole.status, 0);
    EXPECT_EQ(whole.pcmLength, 1024 * 2 * 2);
    const AudioCall cut = DecodeOnce(library, record, packet, 102);
    EXPECT_GE(cut.status, 0);
    EXPECT_EQ(cut.pcmLength, 100);  // whole sample frames only
    const AudioCall bare = DecodeOnce(library, record, unit, 176400);
    EXPECT_EQ(bare.pcmLength, 0);
}

// Hosts create decoders on several threads at once; libavcodec's table set-up runs once.
TEST(OpenCodecLibraries, StreamsSetUpOnSeveralThreadsAtOnce) {
    for (const AudioStream& stream : AudioStreams()) {
        Library library(stream.file);
        ASSERT_NE(library.get(), nullptr);
        std::vector<Findings> findings(8);
        std::vector<std::thread> threads;
        for (size_t t = 0; t < findings.size(); ++t) {
            threads.emplace_back([&, t] { ExerciseAudio(library.get(), stream, 4, uint32_t(t), findings[t]); });
        }
        for (std::thread& thread : threads) thread.join();
        for (const Findings& f : findings) EXPECT_EQ(f.problems, "") << Narrow(stream.file);
    }
    Library video(L"drvc.dll");
    std::vector<Findings> findings(VideoStreams().size());
    std::vector<std::thread> threads;
    for (size_t t = 0; t < findings.size(); ++t) {
        threads.emplace_back([&, t] { ExerciseVideo(video.get(), VideoStreams()[t], 4, uint32_t(t), findings[t]); });
    }
    for (std::thread& thread : threads) thread.join();
    for (const Findings& f : findings) EXPECT_EQ(f.problems, "");
}

}  // namespace
}  // namespace opencodectest
