// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tests/opencodecs/opencodec_exercise.h"

#include <cstring>
#include <string>

#include "tests/support/guarded_bytes.h"
#include "codecapi/video_codec_api.h"

namespace opencodectest {
namespace {

// Drives a loaded codec library through its exported functions with pseudo-random packets and
// notes broken rules in Findings. The stream tables supply the set-up values; ExerciseAudio and
// ExerciseVideo resolve the entry points, create an instance, configure it from one table entry,
// feed it packets and release it. The packets are noise, so a decode may fail, but the library
// must stay within its buffers and report consistent results. A missing entry point or a failed
// creation ends the run, while later findings are collected and the run goes on.
constexpr uint8_t kSentinel = 0xE7;
constexpr size_t kSentinelBytes = 256;

// GetProcAddress returns null for a name the library does not export, and that null is passed on,
// so callers test Complete() before calling anything. The step through void* lets the generic
// function pointer be cast to an unrelated signature without a compiler warning.
template <typename Fn>
Fn Export(HMODULE library, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// A linear congruential generator modulo 2^32: the same seed gives the same packets, so a finding
// can be reproduced. Next drops the low 8 bits of the state, which repeat after short periods with
// such a modulus. Seed 0 starts at state 1, and the first result is (1664525 + 1013904223) >> 8 =
// 3967065.
class Random {
public:
    explicit Random(uint32_t seed) : state_(seed * 2654435761u + 1) {}
    uint32_t Next() {
        state_ = state_ * 1664525u + 1013904223u;
        return state_ >> 8;
    }
    std::vector<uint8_t> Bytes(size_t count) {
        std::vector<uint8_t> bytes(count);
        for (uint8_t& b : bytes) b = uint8_t(Next());
        return bytes;
    }

private:
    uint32_t state_;
};

// True also when from is at or behind the end. A stray write of the sentinel's own value goes
// unnoticed.
bool SentinelIntact(const std::vector<uint8_t>& buffer, size_t from) {
    for (size_t i = from; i < buffer.size(); ++i) {
        if (buffer[i] != kSentinel) return false;
    }
    return true;
}

}  // namespace

// The values are matched to the fields of AudioEntries by position, so both orders must change
// together.
AudioEntries ResolveAudio(HMODULE library) {
    return AudioEntries{Export<RAOpenCodecFn>(library, "RAOpenCodec"),     Export<RAOpenCodec2Fn>(library, "RAOpenCodec2"),
                        Export<RAInitDecoderFn>(library, "RAInitDecoder"), Export<RASetFlavorFn>(library, "RASetFlavor"),
                        Export<RADecodeFn>(library, "RADecode"),           Export<RAFreeDecoderFn>(library, "RAFreeDecoder"),
                        Export<RACloseCodecFn>(library, "RACloseCodec")};
}

VideoEntries ResolveVideo(HMODULE library, const char* prefix) {
    const std::string name = prefix;
    return VideoEntries{Export<VideoInitFn>(library, (name + "Init").c_str()),
                        Export<VideoCustomMessageFn>(library, (name + "CustomMessage").c_str()),
                        Export<VideoHiveMessageFn>(library, (name + "HiveMessage").c_str()),
                        Export<VideoTransformFn>(library, (name + "Transform").c_str()),
                        Export<VideoFreeFn>(library, (name + "Free").c_str())};
}

std::wstring CodecsFolder() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    folder.resize(folder.find_last_of(L'\\') + 1);
    return folder + L"..\\codecs\\";
}

const std::vector<AudioStream>& AudioStreams() {
    // Codec data as the container carries it: COOK (version, samples per frame, sub-bands, ...)
    // (stereo, 256 samples per channel, 24 sub-bands) and ATRAC3 (version 4, 1024 samples per
    // channel, delay 0x88E, channels coded singly).
    static const std::vector<uint8_t> cook = {0x01, 0x00, 0x00, 0x02, 0x02, 0x00, 0x00, 0x18};
    static const std::vector<uint8_t> atrac = {0x00, 0x00, 0x00, 0x04, 0x08, 0x00, 0x08, 0x8E, 0x00, 0x02};
    // A coded frame size of 0, as for RAAC, makes ExerciseAudio choose a random length for each
    // packet. ATRC has one sub-packet of 200 in a frame of 384, which leaves 184 bytes over.
    static const std::vector<AudioStream> streams = {
        {L"14_4.dll", 8000, 1, 0, 20, {}, 0},
        {L"28_8.dll", 8000, 1, 38, 38, {}, 0},
        // Frames that are not a whole number of sub-packets: the rest is never read.
        {L"ATRC.dll", 44100, 2, 200, 384, atrac, 0},
        {L"COOK.dll", 22050, 2, 64, 128, cook, 0},
        {L"DNET.dll", 48000, 2, 0, 1536, {}, 0},
        {L"SIPR.dll", 8000, 1, 0, 232, {}, 1},
        // The prefix byte the plug-in adds, then AAC-LC at 44.1 kHz in stereo.
        {L"RAAC.dll", 44100, 2, 0, 0, {2, 0x12, 0x10}, 0},
    };
    return streams;
}

// The size lists hold pairs of numbers, so their length must be even; ExerciseVideo sends half of
// it as the count.
const std::vector<VideoStream>& VideoStreams() {
    static const std::vector<VideoStream> streams = {
        {"RV10", 0x10000000, 0x10000000, {}},
        {"RV20", 0x20001000, 0x10080000, {}},
        {"RV20 with sizes", 0x20200002, 0x10090000, {32, 32, 16, 16, 24, 24}},
        {"RV30", 0x30202002, 0x10010000, {32, 32, 16, 16}},
        {"RV40", 0x40000000, 0x10000000, {}},
    };
    return streams;
}

// The calls follow the host's order: open, init, flavor, decode, free, close. A refused init or
// flavor is noted, but packets are still sent.
void ExerciseAudio(HMODULE library, const AudioStream& stream, int packets, uint32_t seed, Findings& findings) {
    const AudioEntries ra = ResolveAudio(library);
    if (!ra.Complete()) return findings.Add("an audio entry point is missing");
    void* instance = nullptr;
    if (ra.open2(&instance, "C:\\Codecs\\") < 0 || instance == nullptr) return findings.Add("RAOpenCodec2 failed");
    void* const first = instance;
    // Opening again with a handle that is already set must leave it alone, whichever of the two
    // functions made it.
    if (ra.open(&instance) < 0 || instance != first) findings.Add("RAOpenCodec did not keep the instance");

    AudioInitRecord record{};
    record.sampleRate = stream.sampleRate;
    record.bitsPerSample = 16;
    record.channels = stream.channels;
    record.fixedHundred = kInitRecordFixedValue;
    record.subPacketSize = stream.subPacketSize;
    record.codedFrameSize = stream.codedFrameSize;
    record.codecDataLength = uint32_t(stream.codecData.size());
    record.codecData = stream.codecData.empty() ? nullptr : stream.codecData.data();
    if (ra.init(instance, &record) < 0) findings.Add("RAInitDecoder refused the stream");
    if (ra.setFlavor(instance, stream.flavor) < 0) findings.Add("RASetFlavor refused the stream's flavor");

    Random random(seed);
    // Room for one second of 16-bit PCM: 44100 Hz in stereo gives 44100 * 2 * 2 = 176400 bytes.
    const int32_t capacity = int32_t(stream.sampleRate * 2 * stream.channels);
    std::vector<uint8_t> pcm(size_t(capacity) + kSentinelBytes);
    for (int i = 0; i < packets; ++i) {
        const size_t length = stream.codedFrameSize != 0 ? stream.codedFrameSize : 1 + random.Next() % 1500;
        const std::vector<uint8_t> bytes = random.Bytes(length);
        const GuardedBytes frame(bytes.data(), bytes.size());  // reading past it faults
        // Every other call offers only a little room, as a host might.
        const int32_t room = i % 2 == 0 ? capacity : int32_t(random.Next() % 4096);
        // Refilled before each call, since PCM from the previous packet would otherwise look like
        // an overrun when the room is smaller this time.
        std::memset(pcm.data(), kSentinel, pcm.size());
        // Goes in as the room and comes back as the number of bytes written.
        int32_t pcmLength = room;
        const int32_t status = ra.decode(instance, frame.data(), int32_t(bytes.size()), pcm.data(), &pcmLength,
                                      kDecodeFlagValue);
        if (pcmLength < 0 || pcmLength > room) findings.Add("RADecode reported more PCM than the room given");
        // The check starts at the room offered, not at the buffer's end, so with little room
        // nearly the whole buffer acts as sentinel.
        if (!SentinelIntact(pcm, size_t(room))) findings.Add("RADecode wrote beyond the room given");
        if (status < 0 && pcmLength != 0) findings.Add("a failed RADecode reported PCM");
        if (status >= 0 && pcmLength > 0) ++findings.outputs;
    }
    ra.freeDecoder(instance);
    ra.close(instance);
}

void ExerciseVideo(HMODULE library, const VideoStream& stream, int packets, uint32_t seed, Findings& findings) {
    // The operations under both names: each must serve.
    const VideoEntries rv20 = ResolveVideo(library, "RV20toYUV420");
    const VideoEntries rv40 = ResolveVideo(library, "RV40toYUV420");
    if (!rv20.Complete() || !rv40.Complete()) return findings.Add("a video entry point is missing");
    // The functions are taken from both sets on purpose and used on one instance, so an instance
    // made under one name must work under the other.
    const auto init = rv20.init;
    const auto message = rv20.message;
    const auto hive = rv40.hive;
    const auto transform = rv40.transform;
    const auto release = rv20.release;
    constexpr uint16_t kSide = 32;
    VideoInitRecord record{};
    record.recordType = kVideoInitRecordType;
    record.codedWidth = kSide;
    record.codedHeight = kSide;
    record.subFormat = stream.subFormat;
    record.outputType = kVideoInitOutputType;
    record.version = stream.version;
    void* instance = nullptr;
    if (init(&record, &instance) < 0 || instance == nullptr) return findings.Add("Init refused the stream");
    if (!stream.sizeList.empty()) {
        // The copy is gone at the end of this block, so the library must take what it needs from
        // the list during the call.
        std::vector<uint32_t> sizes = stream.sizeList;
        const SizeListMessage list = {kSizeListMessageId, uint32_t(sizes.size() / 2), sizes.data()};
        if (message(&list, instance) < 0) findings.Add("the size list was refused");
    }
    const uint32_t unknown[2] = {99, 0};
    if (message(unknown, instance) >= 0) findings.Add("an unknown message was accepted");

    Random random(seed);
    // The plug-in's frame buffer: twice the declared picture.
    const size_t frameBytes = 2u * kSide * kSide;
    // The sentinel starts behind 2 * 32 * 32 = 2048 bytes, the room Transform may use.
    std::vector<uint8_t> picture(frameBytes + kSentinelBytes);
    for (int i = 0; i < packets; ++i) {
        const uint32_t segments = 1 + random.Next() % 3;
        // Each segment has 8 bytes in the table: the value 1 in the first and the payload offset
        // in the last four.
        std::vector<uint8_t> table(8 * segments, 0);
        const std::vector<uint8_t> bytes = random.Bytes(8 + random.Next() % 600);
        for (uint32_t s = 0; s < segments; ++s) {
            table[8 * s] = 1;
            // Spreads the segments evenly: 100 bytes in 3 segments start at 0, 33 and 66. As the
            // payload has at least 8 bytes, the offsets rise and stay inside it.
            const uint32_t offset = s * uint32_t(bytes.size()) / segments;
            std::memcpy(&table[8 * s + 4], &offset, 4);
        }
        // Reading past the payload or the table faults.
        const GuardedBytes payload(bytes.data(), bytes.size());
        const GuardedBytes guardedTable(table.data(), table.size());
        std::memset(picture.data(), kSentinel, picture.size());
        // The third field is the number of segments less one, and the last rises by 40 with each
        // packet.
        const TransformInput input = {uint32_t(bytes.size()), 0, segments - 1, guardedTable.data(), 0, uint32_t(40 * i)};
        TransformOutput output{};
        const int32_t status = transform(payload.data(), picture.data(), &input, &output, instance);
        if (!SentinelIntact(picture, frameBytes)) findings.Add("Transform wrote beyond the frame buffer");
        if (status >= 0 && (output.pictureFlags & kPictureProduced) != 0) {
            ++findings.outputs;
            // The product is taken in 64 bits, so large reported sizes cannot wrap round to a
            // small area.
            if (uint64_t(output.decodedWidth) * output.decodedHeight > uint64_t(kSide) * kSide) {
                findings.Add("a picture larger than announced came out");
            }
        }
        // The flush comes halfway, so that decoding has to go on after it: with 10 packets it
        // follows the sixth.
        if (i == packets / 2) {
            const FlushMessage flush = {kFlushMessageId, 0};
            if (hive(&flush, instance) < 0) findings.Add("the flush message was refused");
        }
    }
    release(instance);
}

}  // namespace opencodectest
