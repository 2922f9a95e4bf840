// SPDX-License-Identifier: LGPL-2.1-or-later
// A test's view of one audio stream: a private registry root whose codec folder holds one
// stand-in audio codec library, the stand-in's settings and call log, and the host's handles.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "codeclib/platform.h"
#include "plugin/entry_points.h"
#include "common/fourcc.h"
#include "common/host_records.h"
#include "tests/audio/audio_header_builder.h"
#include "tests/standins/audio/audio_standin_control.h"
#include "tests/support/codec_test_env.h"
#include "tests/support/standin_host.h"

// A header of the given geometry with 4 bytes of codec data.
std::vector<uint8_t> GeometryHeader(uint16_t subPacketCount, int32_t codedFrameSize, uint16_t subPacketSize,
                                    uint16_t flavor = 3);

// size bytes, byte i = (i * 7 + seed) & 0xFF.
std::vector<uint8_t> Bytes(size_t size, uint8_t seed = 1);

// The bytes a call kept in its record.
std::vector<uint8_t> RecordOf(const audiostandin::Call& call);
uint32_t Word(const audiostandin::Call& call, size_t offset);
std::string NarrowOf(const std::u16string& text);

class AudioStandinTest : public ::testing::Test {
protected:
    AudioStandinTest();

    // Copies the built stand-in into the codec folder as fileName, loads it for the test and
    // sends it the current settings.
    void UseStandin(const char16_t* builtName = u"audio_standin_full.dll", const char16_t* fileName = u"COOK.dll");
    void Configure();
    // Gives back the test's own load, so that the decoders' uses alone keep the library loaded.
    void DropOwnLoad();
    bool StandinLoaded() const;

    Handle Create(const StreamFormat& format, const CodecConfig* config);
    Handle Create(const StreamFormat& format, const std::vector<uint8_t>& config);

    int32_t Feed(RMVBDecoder* handle, const std::vector<uint8_t>& packet, int64_t time = 0, uint32_t flags = 0);
    const AudioBlock* Output(RMVBDecoder* handle);
    // Collects blocks until GetDecodedOutput gives null; each entry is the block's fields then.
    std::vector<AudioBlock> Drain(RMVBDecoder* handle, std::vector<std::vector<uint8_t>>* pcm = nullptr);

    std::vector<audiostandin::Call> Calls(audiostandin::Operation operation) const;
    std::vector<uint32_t> Operations() const;
    void ClearLog();

    testenv::PrivateClassesRoot root;
    testenv::TempFolder folder;
    audiostandin::Log log{};
    audiostandin::Settings settings = audiostandin::DefaultSettings();
    std::u16string standinPath;

private:
    PlacedStandin standin_;
};
