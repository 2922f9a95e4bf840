#include "tests/audio/audio_standin_fixture.h"

#include <cstring>

#include "codeclib/codec_library_search.h"
#include "plugin/callconv.h"

namespace {

using ConfigureFn = void(RM_STDCALL*)(const audiostandin::Settings*);

}  // namespace

StreamFormat AudioFormat(uint32_t fourcc, int32_t sampleRate, int32_t channels, int32_t bitsPerSample) {
    StreamFormat format{};
    format.kind = kKindAudio;
    format.fourcc = fourcc;
    format.sampleRate = sampleRate;
    format.channels = channels;
    format.bitsPerSample = bitsPerSample;
    return format;
}

CodecConfig ConfigOf(const uint8_t* data, int32_t size) {
    CodecConfig config{};
    config.data = data;
    config.size = size;
    return config;
}

CodecConfig ConfigOf(const std::vector<uint8_t>& bytes) { return ConfigOf(bytes.data(), int32_t(bytes.size())); }

std::vector<uint8_t> GeometryHeader(uint16_t subPacketCount, int32_t codedFrameSize, uint16_t subPacketSize,
                                    uint16_t flavor) {
    AudioHeaderFields fields;
    fields.subPacketCount = subPacketCount;
    fields.codedFrameSize = codedFrameSize;
    fields.subPacketSize = subPacketSize;
    fields.flavor = flavor;
    return BuildAudioHeader(fields);
}

std::vector<uint8_t> Bytes(size_t size, uint8_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + seed);
    return bytes;
}

std::vector<uint8_t> RecordOf(const audiostandin::Call& call) {
    return std::vector<uint8_t>(call.record, call.record + call.recordBytes);
}

uint32_t Word(const audiostandin::Call& call, size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, call.record + offset, sizeof(value));
    return value;
}

std::string NarrowOf(const std::u16string& text) {
    std::string narrow;
    for (char16_t unit : text) narrow.push_back(char(unit));
    return narrow;
}

AudioStandinTest::AudioStandinTest() { settings.log = &log; }

AudioStandinTest::~AudioStandinTest() { DropOwnLoad(); }

void AudioStandinTest::UseStandin(const char16_t* builtName, const char16_t* fileName) {
    standinPath = folder.Place(fileName, builtName);
    root.SetFolder(kRealNetworksCodecsKey, folder.Path());
    ownLoad_ = platform::LoadLibraryFullPath(standinPath.c_str());
    ASSERT_NE(ownLoad_, nullptr);
    Configure();
}

void AudioStandinTest::Configure() {
    ASSERT_NE(ownLoad_, nullptr) << "the stand-in is configured through the test's own load";
    auto configure = reinterpret_cast<ConfigureFn>(platform::FindExport(ownLoad_, "StandinConfigure"));
    ASSERT_NE(configure, nullptr);
    configure(&settings);
}

void AudioStandinTest::DropOwnLoad() {
    if (ownLoad_ != nullptr) platform::UnloadModule(ownLoad_);
    ownLoad_ = nullptr;
}

bool AudioStandinTest::StandinLoaded() const { return testenv::IsLoaded(standinPath); }

Handle AudioStandinTest::Create(const StreamFormat& format, const CodecConfig* config) {
    return Handle(CreateDecoder(&format, config));
}

Handle AudioStandinTest::Create(const StreamFormat& format, const std::vector<uint8_t>& config) {
    const CodecConfig record = ConfigOf(config);
    return Create(format, &record);
}

int32_t AudioStandinTest::Feed(RMVBDecoder* handle, const std::vector<uint8_t>& packet, int64_t time, uint32_t flags) {
    InputSample sample{};
    sample.timestamp = time;
    sample.buffer = packet.data();
    sample.dataStart = 0;
    sample.dataEnd = int32_t(packet.size());
    sample.flags = flags;
    return DecodeSample(handle, &sample);
}

const AudioBlock* AudioStandinTest::Output(RMVBDecoder* handle) {
    return static_cast<const AudioBlock*>(GetDecodedOutput(handle));
}

std::vector<AudioBlock> AudioStandinTest::Drain(RMVBDecoder* handle, std::vector<std::vector<uint8_t>>* pcm) {
    std::vector<AudioBlock> blocks;
    for (int guard = 0; guard < 1000; ++guard) {
        const AudioBlock* block = Output(handle);
        if (block == nullptr) break;
        blocks.push_back(*block);
        if (pcm != nullptr) pcm->emplace_back(block->pcm, block->pcm + block->pcmBytes);
    }
    return blocks;
}

std::vector<audiostandin::Call> AudioStandinTest::Calls(audiostandin::Operation operation) const {
    std::vector<audiostandin::Call> found;
    for (uint32_t i = 0; i < log.count; ++i)
        if (log.calls[i].operation == operation) found.push_back(log.calls[i]);
    return found;
}

std::vector<uint32_t> AudioStandinTest::Operations() const {
    std::vector<uint32_t> operations;
    for (uint32_t i = 0; i < log.count; ++i) operations.push_back(log.calls[i].operation);
    return operations;
}

void AudioStandinTest::ClearLog() {
    log.count = 0;
    log.dropped = 0;
}
