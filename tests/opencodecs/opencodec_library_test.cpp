// The built open codec libraries driven through their entry points: every kind of stream is
// set up, random bytes never crash a decoder or make it write beyond what the caller gave, and
// the handles and set-up behave as the plug-in relies on.
#include <gtest/gtest.h>

#include <windows.h>

#include <thread>
#include <vector>

#include "tests/opencodecs/opencodec_exercise.h"
#include "video/video_codec_api.h"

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
    const auto init = reinterpret_cast<VideoInitFn>(reinterpret_cast<void*>(GetProcAddress(library.get(), "RV40toYUV420Init")));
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

template <typename Fn>
Fn Export(const Library& library, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library.get(), name)));
}

TEST(OpenCodecLibraries, AudioHandlesAreCheckedBeforeUse) {
    Library library(L"COOK.dll");
    const auto open = Export<RAOpenCodecFn>(library, "RAOpenCodec");
    const auto decode = Export<RADecodeFn>(library, "RADecode");
    const auto close = Export<RACloseCodecFn>(library, "RACloseCodec");
    ASSERT_TRUE(open && decode && close);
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
