// SPDX-License-Identifier: LGPL-2.1-or-later
// A host that loads and unloads the plug-in over and over, as players do per file or per probe,
// optionally creating, feeding and releasing a video and an audio decoder in every cycle. After
// each unload the plug-in must be gone, and at the end the process must have as many free TLS
// slots, as many open handles and as many private bytes as after the first cycle.
//
//   dll_lifetime_test [--cycles N] [--decoders] [--bare-process] [--open-codecs]
//
// --open-codecs cycles the open codec libraries (build/codecs/) instead of the plug-in: each
// cycle loads every one of them, sets up a stream and decodes a few packets, and unloads it.
//
// --bare-process skips what every real host has loaded already (ADVAPI32 and the DLLs it pulls
// in); without it, loading and unloading those libraries with the plug-in would be measured too.
// The figures are printed; the exit status is 1 when a check fails.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <functional>
#include <string>
#include <vector>

#include "codeclib/codec_library_search.h"
#include "plugin/decoder_info.h"
#include "common/fourcc.h"
#include "tests/audio/audio_header_builder.h"
#ifdef RMVB_OPEN_CODECS
#include "tests/opencodecs/opencodec_exercise.h"
#endif
#include "tests/support/codec_test_env.h"
#include "tests/support/process_resources.h"
#include "tests/video/video_header_builder.h"
#include "tools/samples/sample_formats.h"

namespace {

using GetDecoderInfoArrayFn = const DecoderInfo*(RM_STDCALL*)();

struct Options {
    long cycles = 300;
    bool decoders = false;
    bool bareProcess = false;
    bool openCodecs = false;
};

// Slack for the private bytes: the heap keeps free blocks of its own, so the figure moves a
// little with the order of allocations; a leak of a few hundred bytes per cycle exceeds this
// within the cycles of the test.
constexpr uint64_t kPrivateBytesSlack = 64 * 1024;

constexpr uint16_t kWidth = 64;
constexpr uint16_t kHeight = 48;

// The stream header of an RV40 stream coded at the declared size.
std::vector<uint8_t> VideoHeader() {
    HeaderFields fields;
    fields.codedFourcc = fourcc::RV40;
    fields.codedWidth = kWidth;
    fields.codedHeight = kHeight;
    return BuildHeader(fields, 34);
}

// One sample-format picture behind a one-entry segment table.
std::vector<uint8_t> VideoPacket(uint8_t shade) {
    std::vector<uint8_t> packet = {0, 1, 0, 0, 0, 0, 0, 0, 0};
    packet.insert(packet.end(), samples::kPictureMagic, samples::kPictureMagic + 4);
    for (uint16_t value : {kWidth, kHeight}) {
        packet.push_back(uint8_t(value));
        packet.push_back(uint8_t(value >> 8));
    }
    packet.push_back(samples::kCodingRaw);
    packet.push_back(0);
    packet.resize(packet.size() + samples::PictureBytes(kWidth, kHeight), shade);
    return packet;
}

// A COOK stream of four rows of one 104-byte frame, each frame 50 mono samples.
AudioHeaderFields AudioFields() {
    AudioHeaderFields fields;
    fields.codedFrameSize = 104;
    fields.subPacketCount = 4;
    fields.subPacketSize = 104;
    fields.codecData = {'S', 'P', 'C', 'M'};
    return fields;
}

std::vector<uint8_t> AudioRow() {
    std::vector<uint8_t> row = {'S', 'A', 50, 0};
    row.resize(104, 0x21);
    return row;
}

InputSample SampleOf(const std::vector<uint8_t>& bytes, int64_t time, uint32_t flags) {
    InputSample sample{};
    sample.timestamp = time;
    sample.buffer = bytes.data();
    sample.dataEnd = int32_t(bytes.size());
    sample.flags = flags;
    return sample;
}

class Host {
public:
    explicit Host(const Options& options) : options_(options) {}

    bool Prepare() {
        plugin_ = testenv::ExeFolder() + u"rmvbdec.dll";
        if (options_.decoders) {
            videoCodec_ = codecs_.Place(u"drvc.dll", u"sample_rv40.dll");
            audioCodec_ = codecs_.Place(u"COOK.dll", u"sample_cook.dll");
            root_.SetFolder(kRealNetworksCodecsKey, codecs_.Path());
        }
        return true;
    }

    // One load, use and unload; false (with a message) when something did not behave.
    bool Cycle(long index) {
        if (options_.openCodecs) return CycleOpenCodecs(index);
        HMODULE module = LoadLibraryW(Wide(plugin_));
        if (module == nullptr) return Fail(index, "the plug-in did not load");
        auto get = reinterpret_cast<GetDecoderInfoArrayFn>(
            reinterpret_cast<void*>(GetProcAddress(module, "GetDecoderInfoArray")));
        bool ok = get != nullptr || Fail(index, "GetDecoderInfoArray missing");
        if (ok && options_.decoders) ok = UseDecoders(*get(), index);
        FreeLibrary(module);
        if (GetModuleHandleW(Wide(plugin_)) != nullptr) return Fail(index, "the plug-in stayed loaded");
        if (options_.decoders && (testenv::IsLoaded(videoCodec_) || testenv::IsLoaded(audioCodec_))) {
            return Fail(index, "a codec library stayed loaded");
        }
        return ok;
    }

private:
#ifdef RMVB_OPEN_CODECS
    static bool CycleLibrary(long index, const std::wstring& path,
                             const std::function<void(HMODULE, opencodectest::Findings&)>& use) {
        HMODULE module = LoadLibraryW(path.c_str());
        if (module == nullptr) return Fail(index, "an open codec library did not load");
        opencodectest::Findings findings;
        use(module, findings);
        FreeLibrary(module);
        if (GetModuleHandleW(path.c_str()) != nullptr) return Fail(index, "an open codec library stayed loaded");
        if (!findings.problems.empty()) std::printf("%ls: %s", path.c_str(), findings.problems.c_str());
        return findings.problems.empty() || Fail(index, "an open codec library misbehaved");
    }

    static bool CycleOpenCodecs(long index) {
        const std::wstring folder = opencodectest::CodecsFolder();
        const uint32_t seed = uint32_t(index);
        bool ok = true;
        for (const opencodectest::AudioStream& stream : opencodectest::AudioStreams()) {
            ok &= CycleLibrary(index, folder + stream.file, [&](HMODULE module, opencodectest::Findings& findings) {
                opencodectest::ExerciseAudio(module, stream, 3, seed, findings);
            });
        }
        const auto& streams = opencodectest::VideoStreams();
        for (const wchar_t* file : {L"drvc.dll", L"drv2.dll", L"drvi.dll"}) {
            ok &= CycleLibrary(index, folder + file, [&](HMODULE module, opencodectest::Findings& findings) {
                opencodectest::ExerciseVideo(module, streams[size_t(index) % streams.size()], 3, seed, findings);
            });
        }
        return ok;
    }
#else
    static bool CycleOpenCodecs(long index) { return Fail(index, "built without the open codec libraries"); }
#endif

    static const wchar_t* Wide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

    static bool Fail(long index, const char* what) {
        std::printf("cycle %ld: %s\n", index, what);
        return false;
    }

    bool UseDecoders(const DecoderInfo& catalogue, long index) {
        const DecoderInfo& row = catalogue;  // any row serves any fourcc
        StreamFormat video{};
        video.kind = kKindVideo;
        video.fourcc = fourcc::RV40;
        video.width = kWidth;
        video.height = kHeight;
        video.frameRate = 25.0;
        const std::vector<uint8_t> videoHeader = VideoHeader();
        CodecConfig videoConfig{};
        videoConfig.data = videoHeader.data();
        videoConfig.size = int32_t(videoHeader.size());
        RMVBDecoder* picture = row.CreateDecoder(&video, &videoConfig);
        if (picture == nullptr) return Fail(index, "no video decoder");
        const std::vector<uint8_t> packet = VideoPacket(uint8_t(index));
        const InputSample sample = SampleOf(packet, 400000, 1);
        row.DecodeSample(picture, &sample);
        const auto* decoded = static_cast<const VideoPicture*>(row.GetDecodedOutput(picture));
        const bool pictureOk = decoded != nullptr && decoded->planeY[0] == uint8_t(index);
        row.FlushDecoder(picture);
        row.ReleaseDecoder(picture);
        if (!pictureOk) return Fail(index, "no picture came out");

        StreamFormat audio{};
        audio.kind = kKindAudio;
        audio.fourcc = fourcc::COOK;
        audio.sampleRate = 8000;
        audio.channels = 1;
        const std::vector<uint8_t> audioHeader = BuildAudioHeader(AudioFields());
        CodecConfig audioConfig{};
        audioConfig.data = audioHeader.data();
        audioConfig.size = int32_t(audioHeader.size());
        RMVBDecoder* sound = row.CreateDecoder(&audio, &audioConfig);
        if (sound == nullptr) return Fail(index, "no audio decoder");
        const std::vector<uint8_t> audioRow = AudioRow();
        int blocks = 0;
        for (int r = 0; r < 4; ++r) {
            const InputSample rowSample = SampleOf(audioRow, 0, r == 0 ? 1 : 0);
            row.DecodeSample(sound, &rowSample);
            while (row.GetDecodedOutput(sound) != nullptr) ++blocks;
        }
        row.ReleaseDecoder(sound);
        return blocks == 4 || Fail(index, "the audio blocks did not come out");
    }

    Options options_;
    std::u16string plugin_;
    testenv::PrivateClassesRoot root_;
    testenv::TempFolder codecs_;
    std::u16string videoCodec_, audioCodec_;
};

bool ParseOptions(int argc, wchar_t** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        const std::wstring arg = argv[i];
        if (arg == L"--cycles" && i + 1 < argc) {
            options.cycles = std::wcstol(argv[++i], nullptr, 10);
        } else if (arg == L"--decoders") {
            options.decoders = true;
        } else if (arg == L"--bare-process") {
            options.bareProcess = true;
        } else if (arg == L"--open-codecs") {
            options.openCodecs = true;
        } else {
            std::fprintf(stderr, "usage: dll_lifetime_test [--cycles N] [--decoders] [--bare-process] [--open-codecs]\n");
            return false;
        }
    }
    return options.cycles >= 1;
}

void Print(const char* when, const testenv::ProcessResources& r) {
    std::printf("%-12s free TLS slots %4u, open handles %5u, private bytes %8llu KiB, working set %8llu KiB\n", when,
                r.freeTlsSlots, r.openHandles, static_cast<unsigned long long>(r.privateBytes / 1024),
                static_cast<unsigned long long>(r.workingSetBytes / 1024));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) return 2;
    // What every real host has loaded for its own use; the plug-in imports from it.
    if (!options.bareProcess) LoadLibraryW(L"advapi32.dll");

    Host host(options);
    if (!host.Prepare()) return 1;
    // The first cycle may start process-wide things once (the loader's own bookkeeping, the
    // registry's handles); every later cycle must leave the process as it found it.
    if (!host.Cycle(0)) return 1;
    const testenv::ProcessResources before = testenv::MeasureProcessResources();
    Print("after 1:", before);
    const DWORD started = GetTickCount();
    for (long i = 1; i < options.cycles; ++i) {
        if (!host.Cycle(i)) return 1;
    }
    const testenv::ProcessResources after = testenv::MeasureProcessResources();
    Print("at the end:", after);
    std::printf("%ld cycles%s in %.1f s\n", options.cycles,
                options.openCodecs ? " of the ten open codec libraries, a stream each"
                : options.decoders ? " with a video and an audio decoder each" : "",
                (GetTickCount() - started) / 1000.0);

    bool ok = true;
    if (after.freeTlsSlots < before.freeTlsSlots) {
        std::printf("FAIL: %u TLS slots lost\n", before.freeTlsSlots - after.freeTlsSlots);
        ok = false;
    }
    if (after.openHandles > before.openHandles) {
        std::printf("FAIL: %u handles more\n", after.openHandles - before.openHandles);
        ok = false;
    }
    if (after.privateBytes > before.privateBytes + kPrivateBytesSlack) {
        std::printf("FAIL: %llu KiB of private memory more\n",
                    static_cast<unsigned long long>((after.privateBytes - before.privateBytes) / 1024));
        ok = false;
    }
    return ok ? 0 : 1;
}
