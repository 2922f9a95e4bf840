// SPDX-License-Identifier: LGPL-2.1-or-later
// decode end to end: the sample file through the built plug-in and the sample codec libraries,
// as rmhost does it, with checks on the Y4M, the WAV and the PNG; and the failures a user meets.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/codec_test_env.h"
#include "tests/tools/rm_test_files.h"
#include "tools/rm/rm_file.h"
#include "tools/rmhost/decode.h"
#include "tools/rmhost/decode_sinks.h"
#include "tools/rmhost/host_error.h"
#include "tools/rmhost/interrupt_cleanup.h"
#include "platform/win32_handles.h"
#include "tools/rmhost/output_file.h"
#include "tools/rmhost/text.h"
#include "tools/rmhost/timeline_plan.h"
#include "tools/rmhost/y4m_writer.h"
#include "tools/rmwrite/sample_file.h"
#include "tools/samples/sample_pattern.h"

namespace {

namespace fs = std::filesystem;

using rmtest::PathOf;
using rmtest::ReadFile;
using rmtest::WriteFile;

// Reads width bytes at offset at as a little-endian number, going from the last byte down so that
// each step shifts the higher bytes up. The bytes 22 56 00 00 (hex) give 0x5622, which is 22050.
// The caller checks beforehand that b is long enough; nothing is checked here.
uint32_t Little(const std::vector<uint8_t>& b, size_t at, int width) {
    uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) value = (value << 8) | b[at + i];
    return value;
}

// Gives each test its own folders, a freshly written sample file and both sample codecs in place.
// Tests damage a copy of bytes_ and write it over input_, so bytes_ and facts_ keep describing the
// intact file.
class DecodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        bytes_ = rmwrite::MakeSampleFile(options_, &facts_);
        input_ = PathOf(work_.Path()) / L"sample.rm";
        WriteFile(input_, bytes_);
        // The first name is the one the plug-in looks for, the second the built library that is
        // copied under it.
        codecs_.Place(u"drvc.dll", u"sample_rv40.dll");
        codecs_.Place(u"COOK.dll", u"sample_cook.dll");
    }

    // The options the tests start from. No output is named here; a test adds those it needs, and
    // without any the decode still runs and fills in its summary.
    rmhost::DecodeOptions Options() const {
        rmhost::DecodeOptions o;
        o.input = input_;
        o.codecs = PathOf(codecs_.Path());
        o.plugin = PathOf(testenv::ExeFolder() + u"rmvbdec.dll");
        o.quiet = true;
        return o;
    }

    testenv::PrivateClassesRoot root_;  // whatever the machine's registry says is hidden
    // empty_ stays without files for the case of a missing codec library, and wrong_ receives a
    // library with the wrong exports. Both are kept apart from codecs_, which has to stay usable
    // for the other cases.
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
    // Picture 12 lies in the stretch from 10 to 19 that the sample file codes at another size, so
    // the PNG is taken from a rescaled picture.
    o.pngFrame = 12;
    const rmhost::DecodeSummary s = rmhost::RunDecode(o, nullptr);

    EXPECT_EQ(s.packetsRead, facts_.videoPackets + facts_.audioPackets);
    EXPECT_EQ(s.framesAssembled, options_.frameCount);
    EXPECT_EQ(s.pictures, options_.frameCount);
    EXPECT_EQ(s.firstPictureTime, 0);
    // Times count in units of 100 ns, so one picture at 10 per second lasts 1000000. With 30
    // pictures the last one ends at 30000000, which is 3 s.
    EXPECT_EQ(s.lastPictureEnd, int64_t(options_.frameCount) * 1000000);
    // The sound is 16-bit mono, so each sample frame takes 2 bytes.
    EXPECT_EQ(s.pcmBytes, facts_.audioSampleFrames * 2);
    EXPECT_FALSE(s.Damaged());
    EXPECT_EQ(rmhost::ExitStatus(s), 0);

    // Y4M: every picture at the declared size, the full-size ones exactly as written.
    const std::vector<uint8_t> y4m = ReadFile(o.videoOut);
    const std::string header = "YUV4MPEG2 W320 H240 F10:1 Ip A1:1 C420jpeg\n";
    ASSERT_GE(y4m.size(), header.size());
    EXPECT_EQ(std::string(y4m.begin(), y4m.begin() + header.size()), header);
    // In 4:2:0 the two chroma planes hold a quarter of the luma samples each, which makes one and
    // a half bytes per pixel: 320 * 240 * 3 / 2 is 115200.
    const size_t frameBytes = 320 * 240 * 3 / 2;
    // Each picture is preceded by the 6 bytes of "FRAME\n". The exact size is asserted first
    // because the loop below indexes into the file without further checks.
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
    // The header fields and the start of the data are read at fixed offsets in a 44-byte header,
    // so a shorter file has to stop the test here.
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
    // The RIFF size leaves out its own 8 bytes of tag and length, so it is the remaining 36 header
    // bytes plus the data.
    EXPECT_EQ(Little(wav, 4, 4), 36 + dataBytes);
    ASSERT_EQ(wav.size(), 44 + size_t(dataBytes));
    // Compares sample by sample and stops at the first difference; a block put in the wrong place
    // would otherwise report thousands of failures.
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
    // The key's name carries the process id. RunDecode runs inside this test process, so the id
    // here is the one it would have used.
    const std::wstring key = L"Software\\rmvbdec-rmhost-" + std::to_wstring(GetCurrentProcessId());
    rmhost::DecodeOptions o = Options();
    o.videoOut = PathOf(work_.Path()) / L"out.y4m";
    rmhost::RunDecode(o, nullptr);
    HKEY opened = nullptr;
    // Expects exactly "not found": any other error, such as a refused access, would not show that
    // the key is gone.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &opened), ERROR_FILE_NOT_FOUND);
    // Reached with an open key only when the expectation above has failed; the handle is still
    // given back.
    if (opened != nullptr) RegCloseKey(opened);
}

// Each case spoils a copy of the file or changes the options, and RunDecode then has to throw a
// HostError that contains the given text. The lambdas that need the fixture's folders capture
// this; the others work from their two arguments.
TEST_F(DecodeTest, UserFacingFailures) {
    const struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&, rmhost::DecodeOptions&)> prepare;
        const char* message;
    } cases[] = {
        {"not RealMedia", [](std::vector<uint8_t>& b, rmhost::DecodeOptions&) { b.assign(64, 'x'); },
         "not a RealMedia file"},
        {"damaged with no intact packet",
         [](std::vector<uint8_t>& b, rmhost::DecodeOptions&) {
             const char data[] = "DATA";
             // Keeps the 18 bytes of the DATA chunk's header and 5 more. A packet header is longer
             // than that (its flags alone sit at offset 11), so the file ends inside the first one
             // and no packet can be read whole.
             b.resize(size_t(std::search(b.begin(), b.end(), data, data + 4) - b.begin()) + 18 + 5);
         },
         "no intact packet"},
        {"no catalogue row",
         [](std::vector<uint8_t>& b, rmhost::DecodeOptions& o) {
             const auto at = std::search(b.begin(), b.end(), std::begin("VIDORV40"), std::end("VIDORV40") - 1);
             at[6] = '9';  // RV90
             // The lambda captures nothing, so the folder is taken from the input path, which lies
             // in work_.
             o.videoOut = o.input.parent_path() / L"v.y4m";
         },
         "stream 0 (RV90): no decoder in the plug-in's catalogue"},
        {"no codec library",
         [this](std::vector<uint8_t>&, rmhost::DecodeOptions& o) { o.codecs = PathOf(empty_.Path()); },
         "codec library not found (drvc.dll or drv43260.dll); run `rmhost probe RV40`"},
        {"library without the entry points",
         [this](std::vector<uint8_t>&, rmhost::DecodeOptions& o) {
             // The audio codec stands under the video codec's name: the file is found and is a
             // real library, but its exports are those of another codec, so the error has to list
             // the entry points and not report a missing file.
             wrong_.Place(u"drvc.dll", u"sample_cook.dll");
             o.codecs = PathOf(wrong_.Path());
         },
         "drvc.dll lacks entry points the plug-in needs (CustomMessage, Free, HiveMessage, Init, Transform)"},
        {"stream header refused",
         [](std::vector<uint8_t>& b, rmhost::DecodeOptions& o) {
             // The search runs to magic + 4 to leave out the string's terminating zero. Changing
             // one byte of the audio codec's data keeps the file's structure intact, so the error
             // comes from opening stream 1 and not from reading the file.
             const char magic[] = "SPCM";
             *std::search(b.begin(), b.end(), magic, magic + 4) = 'X';  // the sample codec's codec data
             o.audioOut = o.input.parent_path() / L"a.wav";
         },
         "stream 1 (COOK): the stream could not be opened with"},
        {"frame past the end", [](std::vector<uint8_t>&, rmhost::DecodeOptions& o) {
             o.pngOut = o.input.parent_path() / L"late.png";
             // The sample file has 30 pictures, so picture 1000 cannot turn up and the message has
             // to give the number there were.
             o.pngFrame = 1000;
         },
         "only 30 pictures"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Bytes and options are copied anew for each case, so the changes of one do not reach the
        // next.
        std::vector<uint8_t> bytes = bytes_;
        rmhost::DecodeOptions o = Options();
        // Has to come before the file is written, because it edits the bytes that go into it.
        c.prepare(bytes, o);
        WriteFile(input_, bytes);
        try {
            rmhost::RunDecode(o, nullptr);
            // Reached when RunDecode returns normally, which for these inputs is the failure. An
            // exception of another type is not caught below and fails the test through GoogleTest.
            ADD_FAILURE() << "decoded";
        } catch (const rmhost::HostError& error) {
            // Looks for a part of the message, so a case can leave out details that vary, such as
            // paths.
            EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
        }
    }
}

// Damage that leaves one stream, or only the index, intact: decoded with damage (status 2),
// never refused. The video stream is stream 0.
TEST_F(DecodeTest, DamageThatLeavesPacketsIsDecodedWithDamage) {
    // The packet offsets come from the intact file and are used to edit the copies. They still fit
    // there because the edit overwrites one byte and moves nothing.
    const std::vector<rmtest::StoredPacket> packets = rmtest::ReadAll(rmtest::OpenBytes(bytes_), 0).packets;
    const struct {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        bool pictures;
    } cases[] = {
        {"every video packet of an unknown stream",
         [&packets](std::vector<uint8_t>& b) {
             // The stream number is the big-endian 16-bit field at offset 4 of a packet, so offset
             // 5 is its low byte: stream 0 becomes stream 7, which the file does not declare.
             for (const rmtest::StoredPacket& p : packets)
                 if (p.streamNumber == 0) b[size_t(p.offset) + 5] = 7;
         },
         false},
        {"the index cut short",
         [](std::vector<uint8_t>& b) {
             const char index[] = "INDX";
             // Keeps the INDX tag and the 26 bytes after it, so the index has begun but is not
             // complete, while the packets remain whole.
             b.resize(size_t(std::search(b.begin(), b.end(), index, index + 4) - b.begin()) + 30);
         },
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bytes = bytes_;
        c.damage(bytes);
        WriteFile(input_, bytes);
        const rmhost::DecodeSummary s = rmhost::RunDecode(Options(), nullptr);
        EXPECT_EQ(rmhost::ExitStatus(s), 2);
        EXPECT_GE(s.damage.regions, 1u);
        // Neither kind of damage touches the audio packets, so sound has to come out in both
        // cases.
        EXPECT_GT(s.pcmBytes, 0u);
        // With its packets renumbered the video stream gives no picture at all; with only the
        // index cut it gives all of them.
        EXPECT_EQ(s.pictures, c.pictures ? options_.frameCount : 0u);
    }
}

// The messages RunDecode writes, read back from a file.
class Messages {
public:
    // Mode w+ empties an existing file, so a test that opens the same path for each of its cases
    // starts each with no messages. Binary mode keeps line ends as they were written.
    explicit Messages(const fs::path& path) : path_(path), file_(_wfopen(path.c_str(), L"w+b")) {}
    ~Messages() {
        if (file_ != nullptr) std::fclose(file_);
    }
    std::FILE* get() const { return file_; }
    std::string Text() {
        // What was written may still be in the stream's buffer, and ReadFile opens the path on its
        // own; without the flush the text could lack the latest messages.
        std::fflush(file_);
        const std::vector<uint8_t> bytes = ReadFile(path_);
        return std::string(bytes.begin(), bytes.end());
    }

private:
    fs::path path_;
    std::FILE* file_;
};

// Counts the places where what occurs. The search goes on one character after each match, so
// overlapping matches count too: "aa" is found twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

TEST_F(DecodeTest, TruncatedFileGivesWhatIsIntactAndSaysWhere) {
    // Cut inside a packet at about two thirds: what is before the cut is decoded, the cut is
    // reported once, and the exit status says "decoded with damage".
    WriteFile(input_, std::vector<uint8_t>(bytes_.begin(), bytes_.begin() + ptrdiff_t(bytes_.size() * 68 / 100)));
    rmhost::DecodeOptions o = Options();
    o.videoOut = PathOf(work_.Path()) / L"cut.y4m";
    o.audioOut = PathOf(work_.Path()) / L"cut.wav";
    Messages messages(PathOf(work_.Path()) / L"messages.txt");
    const rmhost::DecodeSummary s = rmhost::RunDecode(o, messages.get());
    EXPECT_TRUE(s.Damaged());
    EXPECT_EQ(rmhost::ExitStatus(s), 2);
    EXPECT_EQ(s.damage.regions, 1u);
    EXPECT_GT(s.damage.packetsSkipped, 0u);
    // The count depends on where the cut falls among the packets, so it is held between bounds:
    // more than a third of the 30 pictures, but not all of them.
    EXPECT_GT(s.pictures, 10u);
    EXPECT_LT(s.pictures, options_.frameCount);
    // The pictures before the cut all reach the Y4M; damage does not make the decoder throw away
    // output it already has.
    EXPECT_EQ(s.picturesWritten, s.pictures);
    EXPECT_GT(s.pcmBytes, 0u);
    const std::string text = messages.Text();
    EXPECT_EQ(Count(text, "damage at offset "), 1u) << text;
    EXPECT_NE(text.find("but the file ends first"), std::string::npos) << text;
}

TEST_F(DecodeTest, PacketTimeSpanIsFromTheSmallestToTheLargestTime) {
    // Audio packets all at time 0, as ffmpeg writes them: the span still reaches the last video time.
    std::vector<uint8_t> bytes = bytes_;
    // Walks the intact bytes_ while the loop edits bytes, so the reader still sees the true times
    // and offsets.
    const rm::RmFile file = rm::RmFile::Open(std::make_unique<rm::MemorySource>(bytes_));
    rm::PacketReader reader(file);
    rm::Packet packet;
    uint32_t lastVideo = 0;
    while (reader.Next(packet)) {
        // A packet's time is the four bytes at offset 6, and stream 1 is the audio.
        if (packet.streamNumber == 1) std::fill_n(bytes.begin() + ptrdiff_t(packet.offset) + 6, 4, 0);
        if (packet.streamNumber == 0) lastVideo = packet.timeMs;
    }
    WriteFile(input_, bytes);
    const rmhost::DecodeSummary s = rmhost::RunDecode(Options(), nullptr);
    EXPECT_EQ(s.firstPacketMs, 0u);
    // Taking the time of whichever packet was read last would give 0 if that were one of the
    // zeroed audio packets; the largest time does not depend on the order.
    EXPECT_EQ(s.lastPacketMs, lastVideo);
    // Thirty frames 100 ms apart begin at 0, so the last one begins at 29 * 100.
    EXPECT_EQ(lastVideo, 2900u);
}

// Drives the AudioSink directly, without a decoder. The first block sets the WAV's format; the
// later ones differ from it in sample rate and are refused, since one WAV has one format.
TEST_F(DecodeTest, AudioBlocksInAnotherFormatAreReportedNotDropped) {
    rmhost::DecodeOptions o = Options();
    o.audioOut = PathOf(work_.Path()) / L"formats.wav";
    rmhost::DecodeSummary summary;
    Messages messages(PathOf(work_.Path()) / L"messages.txt");
    {
        rmhost::AudioSink sink(o, summary, messages.get());
        std::vector<uint8_t> pcm(64, 1);
        AudioBlock block{};
        block.pcm = pcm.data();
        block.pcmBytes = int32_t(pcm.size());
        block.sampleRate = 22050;
        block.channels = 1;
        block.bitsPerSample = 16;
        sink.Take(&block);
        block.sampleRate = 44100;
        sink.Take(&block);
        // The same block again: it has to be counted as refused a second time but not reported a
        // second time.
        sink.Take(&block);
        sink.Commit();
    }
    // Refused blocks are part of this total: one taken and two refused.
    EXPECT_EQ(summary.audioBlocks, 3u);
    EXPECT_EQ(summary.audioBlocksRefused, 2u);
    EXPECT_EQ(summary.sampleRate, 22050) << "the sound's spans count in the WAV's rate";
    const std::string text = messages.Text();
    EXPECT_EQ(Count(text, "changes the format to 44100 Hz"), 1u) << text;
    EXPECT_EQ(Little(ReadFile(o.audioOut), 40, 4), 64u) << "only the first block is in the WAV";
}

// The outputs' timeline: pictures and PCM blocks at given times, what the Y4M and the WAV hold.
TEST_F(DecodeTest, PicturesMissingAtTheirTimeRepeatTheOneBefore) {
    // 60 s at 10 fps is 600 pictures: a gap of that many is filled, one more is a damaged time.
    std::vector<uint8_t> longestGap(601, 0);
    // The 601 zeros are picture 0 and its 600 repeats. Picture 1 at 60100 ms belongs to slot 601
    // and follows them.
    longestGap.push_back(1);
    // At 10 pictures per second a slot is 100 ms wide. A picture at 40 ms falls to slot 0, which
    // is taken, and is dropped. One at 500 ms after slot 1 leaves slots 2 to 4 to be filled with
    // repeats. A picture with a damaged time takes the next free slot: with times 0, 60200 and 200
    // the middle one goes to slot 1 and the last to its own slot 2.
    const struct {
        const char* name;
        int64_t startMs;
        std::vector<int64_t> timesMs;  // picture i has luma value i
        std::vector<uint8_t> frames;   // the luma value of each Y4M frame
        uint32_t repeated;
        uint32_t timeJumps;
        int64_t reachMs = INT64_MAX;  // what the packets confirm; unbounded without a plan
        uint32_t dropped = 0;
        const char* message = "lies more than 60 s after the pictures before it";
    } cases[] = {
        {"in step", 0, {0, 100, 200}, {0, 1, 2}, 0, 0},
        {"one missing", 0, {0, 200}, {0, 0, 1}, 1, 0},
        {"three missing", 0, {0, 100, 500}, {0, 1, 1, 1, 1, 2}, 3, 0},
        {"the first ones missing: the first picture stands in", 0, {200, 300}, {0, 0, 0, 1}, 2, 0},
        {"a timeline starting later", 1000, {1000, 1100}, {0, 1}, 0, 0},
        {"a picture before its time is dropped, as a constant-rate writer does", 0, {0, 0, 100}, {0, 2}, 0, 0, INT64_MAX, 1},
        {"pictures faster than the rate: every other one dropped", 0, {0, 40, 100, 140, 200}, {0, 2, 4}, 0, 0, INT64_MAX, 2},
        {"the longest gap filled", 0, {0, 60100}, longestGap, 600, 0},
        {"a picture past the longest gap: a damaged time, nothing repeated", 0, {0, 60200, 200}, {0, 1, 2}, 0, 1},
        {"a gap the packets confirm is filled", 0, {0, 500}, {0, 0, 0, 0, 0, 1}, 4, 0, 500},
        {"a gap up to 1 s past what the packets confirm is filled", 0, {0, 1100}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 10, 0,
         100},
        {"a picture further past what the packets confirm: a damaged time, nothing repeated", 0, {0, 1200, 200}, {0, 1, 2}, 0,
         1, 100, 0, "is not confirmed by the packets after it (they go on from 0.100 s)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rmhost::DecodeOptions o = Options();
        o.videoOut = PathOf(work_.Path()) / L"timeline.y4m";
        rmhost::DecodeSummary summary;
        summary.width = 4;
        summary.height = 2;
        summary.frameRate = 10;
        // Milliseconds become units of 100 ns, so a start of 1000 ms is 10000000.
        summary.timelineStart = c.startMs * 10000;
        // INT64_MAX stands for no limit and is passed on unchanged, since multiplying it would
        // overflow.
        summary.videoReach = c.reachMs == INT64_MAX ? INT64_MAX : c.reachMs * 10000;
        Messages messages(PathOf(work_.Path()) / L"messages.txt");
        {
            // The sink lives in a scope of its own, so it is finished, committed and destroyed
            // before the output is read back below.
            rmhost::VideoSink sink(o, summary, messages.get());
            for (size_t i = 0; i < c.timesMs.size(); ++i) {
                uint8_t luma[8], chroma[2] = {128, 128};
                // The whole luma plane carries the picture's index, so each frame in the Y4M tells
                // which picture it came from.
                std::fill(std::begin(luma), std::end(luma), uint8_t(i));
                VideoPicture picture{};
                picture.width = 4;
                picture.height = 2;
                picture.planeY = luma;
                picture.planeU = picture.planeV = chroma;
                picture.strideY = 4;
                picture.strideU = picture.strideV = 2;
                picture.time = c.timesMs[i] * 10000;
                picture.duration = 1000000;
                sink.Take(&picture);
            }
            sink.Finish();
            sink.Commit();
        }
        EXPECT_EQ(summary.picturesRepeated, c.repeated);
        EXPECT_EQ(summary.picturesDropped, c.dropped);
        EXPECT_EQ(summary.videoTimeJumps, c.timeJumps);
        // Repeated and dropped pictures alone are not damage; a time that cannot be believed is.
        EXPECT_EQ(summary.Damaged(), c.timeJumps > 0);
        const std::string text = messages.Text();
        // A jump has to be reported exactly once and with the reason that applies; the other cases
        // must not contain that message.
        EXPECT_EQ(Count(text, c.message), c.timeJumps > 0 ? 1u : 0u) << text;
        // A slot is one frame of the Y4M, so repeats count and dropped pictures do not.
        EXPECT_EQ(summary.videoSlots, c.frames.size());
        const std::vector<uint8_t> y4m = ReadFile(o.videoOut);
        // A frame of this 4x2 picture is 6 bytes of "FRAME\n", 8 of luma and 2 for each chroma
        // plane, 18 in all.
        const size_t header = std::string("YUV4MPEG2 W4 H2 F10:1 Ip A1:1 C420jpeg\n").size(), frame = 6 + 8 + 2 + 2;
        ASSERT_EQ(y4m.size(), header + c.frames.size() * frame);
        // The first luma byte after the frame's tag is enough, since the plane holds one value
        // throughout.
        for (size_t i = 0; i < c.frames.size(); ++i) EXPECT_EQ(y4m[header + i * frame + 6], c.frames[i]) << "frame " << i;
    }
}

// At 1000 Hz one sample frame lasts 1 ms, so times and sample counts are the same numbers. A block
// at 160 ms after one that ended at 100 is 60 ms late, more than half of its 100 ms, and gets 60
// frames of silence; at 140 ms it is 40 ms late and is simply joined on.
TEST_F(DecodeTest, GapsInTheSoundAreFilledWithSilence) {
    const struct {
        const char* name;
        std::vector<int64_t> timesMs;  // blocks of 100 sample frames at 1000 Hz, block i of value i + 1
        uint64_t silence;              // sample frames
        uint32_t timeJumps;
        // With a reach of 100 ms, a block at 1100 lies exactly 1 s past it and its gap is filled;
        // one at 1200 lies 1.1 s past it and counts as a damaged time.
        int64_t reachMs = INT64_MAX;   // what the packets confirm; unbounded without a plan
        const char* message = "lies more than 60 s after the sound before it";
    } cases[] = {
        {"continuous", {0, 100, 200}, 0, 0},
        {"a block missing", {0, 200}, 100, 0},
        {"late by less than half a block: no gap", {0, 140}, 0, 0},
        {"late by more than half a block", {0, 160}, 60, 0},
        {"sound starting after the timeline", {300}, 300, 0},
        {"the longest gap filled", {0, 60100}, 60000, 0},
        {"a block past the longest gap: a damaged time, no silence", {0, 60101, 200}, 0, 1},
        {"every such block counted, one message", {0, 60101, 120201}, 0, 2},
        {"a gap up to 1 s past what the packets confirm is filled", {0, 1100}, 1000, 0, 100},
        {"a block further past what the packets confirm: a damaged time, no silence", {0, 1200, 200}, 0, 1, 100,
         "is not confirmed by the packets after it (they go on from 0.100 s)"},
        {"contiguous sound needs no confirming", {0, 100, 200, 300}, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rmhost::DecodeOptions o = Options();
        o.audioOut = PathOf(work_.Path()) / L"timeline.wav";
        rmhost::DecodeSummary summary;
        summary.audioReach = c.reachMs == INT64_MAX ? INT64_MAX : c.reachMs * 10000;
        Messages messages(PathOf(work_.Path()) / L"messages.txt");
        {
            rmhost::AudioSink sink(o, summary, messages.get());
            for (size_t i = 0; i < c.timesMs.size(); ++i) {
                // Values start at 1, so a block's samples cannot be mistaken for silence.
                std::vector<int16_t> pcm(100, int16_t(i + 1));
                AudioBlock block{};
                block.pcm = reinterpret_cast<uint8_t*>(pcm.data());
                block.pcmBytes = 200;
                block.sampleRate = 1000;
                block.channels = 1;
                block.bitsPerSample = 16;
                block.time = c.timesMs[i] * 10000;
                block.duration = 1000000;
                sink.Take(&block);
            }
            sink.Commit();
        }
        EXPECT_EQ(summary.silenceSampleFrames, c.silence);
        // A damaged time does not move the timeline. With blocks at 0, 60101 and 120201, the third
        // would lie just 60000 ms after the end of the second if that time had counted, and would
        // be filled; measured from the 200 ms of sound written so far it is too far as well, hence
        // two jumps.
        EXPECT_EQ(summary.audioTimeJumps, c.timeJumps);
        EXPECT_EQ(summary.Damaged(), c.timeJumps > 0);
        const std::string text = messages.Text();
        EXPECT_EQ(Count(text, c.message), c.timeJumps > 0 ? 1u : 0u) << text;
        // Blocks with a damaged time are written too, so the sound is all the blocks plus the
        // silence.
        const uint64_t frames = 100 * c.timesMs.size() + c.silence;
        EXPECT_EQ(summary.audioSampleFrames, frames);
        const std::vector<uint8_t> wav = ReadFile(o.audioOut);
        ASSERT_EQ(wav.size(), 44 + 2 * frames);
        // The silence stands right before the block that came late.
        const size_t lateAt = 44 + 2 * size_t(frames - 100 - c.silence);
        // In the rows with silence the gap comes right before the last block. For blocks at 0 and
        // 200 there are 300 frames, so the silence begins at frame 300 - 100 - 100 = 100, which is
        // byte 244.
        for (size_t n = 0; n < c.silence; ++n) ASSERT_EQ(Little(wav, lateAt + 2 * n, 2), 0u) << n;
        // The last sample belongs to the last block, whose value equals the number of blocks: no
        // block is lost, whatever its time.
        EXPECT_EQ(Little(wav, wav.size() - 2, 2), c.timesMs.size());
    }
}

}  // namespace

// An interruption from the console removes the temporary outputs still open; one put in place
// is the user's and stays.
TEST_F(DecodeTest, AnInterruptionRemovesTheTemporaryOutputs) {
    const fs::path kept = PathOf(work_.Path()) / L"kept.y4m", open = PathOf(work_.Path()) / L"open.y4m";
    // The name an output is written under until it is committed: the final path, the process id
    // and ".part".
    const fs::path part = open.wstring() + L"." + std::to_wstring(GetCurrentProcessId()) + L".part";
    {
        rmhost::OutputFile done(kept);
        done.Write("done", 4);
        // Committed before the interruption, so this file already has its final name and must
        // survive.
        done.Commit();
        rmhost::OutputFile writing(open);
        writing.Write("some", 4);
        // Shows that the name built above is the right one; with a wrong name the check that it
        // cannot be opened would pass for no reason.
        ASSERT_TRUE(fs::exists(part));
        // Takes no argument: the outputs still open are found without the test naming them.
        rmhost::RemoveInterruptedFiles();
        // Removed while still open: the name goes with the last handle (as the process ends),
        // and nothing can open it meanwhile.
        const win32::UniqueFile reopened(CreateFileW(part.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        EXPECT_FALSE(reopened) << "the temporary output can still be opened";
        try {
            // The temporary file is gone, so there is nothing to put in place and Commit has to
            // throw instead of reporting success.
            writing.Commit();
            ADD_FAILURE() << "an interrupted output was put in place";
        } catch (const rmhost::HostError& error) {
            EXPECT_NE(std::string(error.what()).find("cannot write"), std::string::npos) << error.what();
        }
    }
    // Checked after the scope has closed, when both outputs are destroyed and their handles
    // released.
    EXPECT_TRUE(fs::exists(kept));
    EXPECT_FALSE(fs::exists(open));
}

// The outputs' frame rate: the declared one where the packet times agree with it, else the one
// they show, written exactly; the Y4M header's text for it.
TEST(TimelinePlan, FrameRateFollowsThePacketTimes) {
    // Builds the times of count frames, each rounded from i * periodMs so that errors do not add
    // up: a period of 1001/30 ms gives 0, 33, 67, 100. With skipEvery set to 3, frames 1, 4, 7 and
    // so on are left out.
    const auto every = [](double periodMs, size_t count, size_t skipEvery = 0) {
        std::vector<uint32_t> times;
        for (size_t i = 0; i < count; ++i) {
            if (skipEvery == 0 || i % skipEvery != 1) times.push_back(uint32_t(std::llround(i * periodMs)));
        }
        return times;
    };
    // Telling 30 from 29.97 takes a long run: over 600 frames the last time differs by about 20
    // ms, far more than rounding to whole milliseconds can hide. With every third frame lost, 40
    // ms frames come at 0, 80, 120, 200: the average step suggests about 17 per second, but the
    // smallest still shows 25.
    const struct {
        const char* name;
        double declared;
        std::vector<uint32_t> timesMs;
        const char* ratio;  // in the Y4M header
        // The two flags are independent: 29 for 29.97 is replaced by the times without counting as
        // damaged, while 5000 with no picture is damaged and has no times to replace it.
        bool fromTimes, damaged;
    } cases[] = {
        {"declared and shown agree", 10, every(100, 30), "10:1", false, false},
        {"the fastest rate trusted", 1000, every(1, 100), "1000:1", false, false},
        {"29.97 stored as 29 (ffmpeg's writer)", 29, every(1001.0 / 30, 600), "30000:1001", true, false},
        {"29.97 in 16.16 agrees", 1964113 / 65536.0, every(1001.0 / 30, 600), "30000:1001", false, false},
        {"30 declared, 29.97 shown over 20 s", 30, every(1001.0 / 30, 600), "30000:1001", true, false},
        {"12.5 stored as 12", 12, every(80, 25), "25:2", true, false},
        {"0.5 stored as 0", 0, every(2000, 3), "1:2", true, false},
        {"4096: a damaged field", 4096, every(40, 50), "25:1", true, true},
        {"65535: a damaged field", 65535, every(40, 50), "25:1", true, true},
        {"frames lost on the way do not lower the rate", 0, every(40, 50, 3), "25:1", true, false},
        {"times out of order (reordered frames)", 25, {0, 120, 40, 80, 240, 160, 200}, "25:1", false, false},
        {"one picture: the declared rate", 15, {0}, "15:1", false, false},
        {"one picture, nothing declared: 25 per second", 0, {500}, "25:1", false, false},
        {"no picture, a damaged field", 5000, {}, "25:1", false, true},
        {"a rate no ratio fits: thousandths", 0, every(1000 / 7.3, 100), "73:10", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const rmhost::RateChoice choice = rmhost::ChooseFrameRate(c.declared, c.timesMs);
        EXPECT_EQ(rmhost::FrameRateRatio(choice.perSecond), c.ratio) << choice.perSecond;
        EXPECT_EQ(choice.fromTimes, c.fromTimes);
        EXPECT_EQ(choice.declaredDamaged, c.damaged);
    }
}

// How far each time is confirmed: by itself and the two times behind it, never falling back.
TEST(TimelinePlan, TimesAreConfirmedByThePacketsBehindThem) {
    // An entry is the smallest of its time and the next two, or the entry before it if that is
    // larger. For 0, 100, 55000, 200, 300 the third is min(55000, 200, 300) = 200, so the stray
    // time confirms nothing. The last two packets lack two times behind them and carry on the
    // value before.
    const struct {
        const char* name;
        std::vector<uint32_t> timesMs, reachMs;
    } cases[] = {
        {"in order: the last two confirm nothing new", {0, 100, 200, 300, 400}, {0, 100, 200, 200, 200}},
        {"one time far ahead, the packets behind it fall back", {0, 100, 55000, 200, 300, 400, 500},
         {0, 100, 200, 200, 300, 300, 300}},
        {"a jump the packets behind it go on from", {0, 100, 5000, 5100, 5200, 5300}, {0, 100, 5000, 5100, 5100, 5100}},
        {"a jump in the last packet: nothing behind confirms it", {0, 100, 200, 300, 55000}, {0, 100, 200, 200, 200}},
        {"one time far behind holds back the reach of the packets before it", {0, 100, 200, 10, 400, 500, 600}, {0, 10, 10, 10, 400, 400, 400}},
        {"fewer times than confirm one", {0, 2000}, {0, 0}},
        {"a time far behind never lowers what is confirmed", {0, 100, 200, 300, 10, 500, 600, 700},
         {0, 100, 100, 100, 100, 500, 500, 500}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Compares whole vectors, so there also has to be one entry for each packet.
        EXPECT_EQ(rmhost::ConfirmedReach(c.timesMs), c.reachMs);
    }
}
