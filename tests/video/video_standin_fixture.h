// SPDX-License-Identifier: LGPL-2.1-or-later
// A test's view of one video stream: a private registry root whose codec folder holds one
// stand-in video codec library, the stand-in's settings and call log, and the host's handles.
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
#include "tests/standins/video/video_standin_control.h"
#include "tests/support/codec_test_env.h"
#include "tests/support/standin_host.h"
#include "tests/video/video_header_builder.h"

// Byte 0 is k, the segment table follows, then the payload; every byte after 0 differs.
std::vector<uint8_t> MakePacket(uint8_t k, size_t size);

uint32_t Word(const videostandin::Call& call, size_t offset);

class VideoStandinTest : public ::testing::Test {
protected:
    VideoStandinTest();

    // Copies the built stand-in into the codec folder as fileName, loads it for the test and
    // sends it the current settings.
    void UseStandin(const char16_t* builtName = u"video_standin_rv20.dll", const char16_t* fileName = u"drvc.dll");
    // Sends settings to the stand-in (again).
    void Configure();
    // Gives back the test's own load, so that the decoders' uses alone keep the library loaded.
    void DropOwnLoad();
    bool StandinLoaded() const;

    Handle Create(const StreamFormat& format, const CodecConfig* config);
    Handle Create(const StreamFormat& format, const std::vector<uint8_t>& header);
    // A handle for a width x height RV40 stream with an RV40 header of the same coded size.
    Handle CreateStream(int32_t width, int32_t height, double frameRate = 25.0);

    int32_t Feed(RMVBDecoder* handle, const std::vector<uint8_t>& packet, int64_t time = 0, uint32_t flags = 0);
    const VideoPicture* Output(RMVBDecoder* handle);

    std::vector<videostandin::Call> Calls(videostandin::Operation operation) const;
    std::vector<videostandin::Call> AllCalls() const;
    void ClearLog();

    testenv::PrivateClassesRoot root;
    testenv::TempFolder folder;
    videostandin::Log log{};
    videostandin::Settings settings = videostandin::DefaultSettings();
    std::u16string standinPath;

private:
    PlacedStandin standin_;
};
