// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tests/audio/audio_standin_fixture.h"

#include <cstring>

#include "codeclib/codec_library_search.h"
#include "common/callconv.h"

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
    // Values wrap at 256, and as 7 is odd the pattern repeats only after 256 bytes.
    for (size_t i = 0; i < size; ++i) bytes[i] = uint8_t(i * 7 + seed);
    return bytes;
}

std::vector<uint8_t> RecordOf(const audiostandin::Call& call) {
    return std::vector<uint8_t>(call.record, call.record + call.recordBytes);
}

uint32_t Word(const audiostandin::Call& call, size_t offset) {
    uint32_t value = 0;
    // Copied rather than cast, so offset need not be aligned; the word is read in the machine's
    // own byte order.
    std::memcpy(&value, call.record + offset, sizeof(value));
    return value;
}

std::string NarrowOf(const std::u16string& text) {
    std::string narrow;
    // Keeps the low byte of each unit, so only text below 0x100 survives unchanged.
    for (char16_t unit : text) narrow.push_back(char(unit));
    return narrow;
}

// The log is a member like the settings, so the pointer holds for the fixture's whole life.
AudioStandinTest::AudioStandinTest() { settings.log = &log; }

void AudioStandinTest::UseStandin(const char16_t* builtName, const char16_t* fileName) {
    // A failed ASSERT leaves this function only; the calling test runs on unless it checks for the
    // failure itself.
    ASSERT_TRUE(standin_.Place(root, folder, builtName, fileName));
    standinPath = standin_.Path();
    Configure();
}

void AudioStandinTest::Configure() {
    ASSERT_TRUE(standin_.Configure(settings)) << "the stand-in is configured through the test's own load";
}

void AudioStandinTest::DropOwnLoad() { standin_.DropOwnLoad(); }

bool AudioStandinTest::StandinLoaded() const { return standin_.Loaded(); }

Handle AudioStandinTest::Create(const StreamFormat& format, const CodecConfig* config) {
    return Handle(CreateDecoder(&format, config));
}

Handle AudioStandinTest::Create(const StreamFormat& format, const std::vector<uint8_t>& config) {
    const CodecConfig record = ConfigOf(config);
    return Create(format, &record);
}

int32_t AudioStandinTest::Feed(RMVBDecoder* handle, const std::vector<uint8_t>& packet, int64_t time, uint32_t flags) {
    return FeedPacket(handle, packet, time, flags);
}

const AudioBlock* AudioStandinTest::Output(RMVBDecoder* handle) {
    return static_cast<const AudioBlock*>(GetDecodedOutput(handle));
}

std::vector<AudioBlock> AudioStandinTest::Drain(RMVBDecoder* handle, std::vector<std::vector<uint8_t>>* pcm) {
    std::vector<AudioBlock> blocks;
    // Bounds the loop, so a decoder that never gives null ends with 1000 blocks instead of hanging
    // the test.
    for (int guard = 0; guard < 1000; ++guard) {
        const AudioBlock* block = Output(handle);
        if (block == nullptr) break;
        blocks.push_back(*block);
        // The samples are copied before the next Output call; the collected blocks hold just the
        // pointer they were returned with.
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
    // Old entries stay in the array, but the readers stop at count and no longer see them.
    log.count = 0;
    log.dropped = 0;
}
