// SPDX-License-Identifier: LGPL-2.1-or-later
// ReleaseDecoder gives back every byte a video decoder held: its picture buffers and the
// rescaler's storage, measured as the process's committed and resident bytes under the real
// loader and heap.
#include <windows.h>
#include <psapi.h>

#include <gtest/gtest.h>

#include "tests/video/video_standin_fixture.h"

namespace {

struct ProcessMemory {
    double committed;
    double resident;
};

ProcessMemory Measure() {
    PROCESS_MEMORY_COUNTERS counters{};
    counters.cb = sizeof counters;
    EXPECT_TRUE(GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters));
    return {double(counters.PagefileUsage), double(counters.WorkingSetSize)};
}

class VideoReleaseTest : public VideoStandinTest {};

TEST_F(VideoReleaseTest, ReleaseGivesBackWhatTheDecoderHeld) {
    UseStandin();
    settings.decodedWidth = 960;
    settings.decodedHeight = 540;
    Configure();
    HeaderFields fields;
    fields.codedFourcc = fourcc::RV30;  // a size list that announces the decoded size
    fields.codedWidth = 1920;
    fields.codedHeight = 1080;
    fields.version = 0x30000000;
    fields.subFormat = 1u << 16;
    fields.extraSizes[0] = 960 / 4;
    fields.extraSizes[1] = 540 / 4;
    const std::vector<uint8_t> header = BuildHeader(fields);
    const StreamFormat format = VideoFormat(fourcc::RV30, 1920, 1080);
    const auto cycle = [&](ProcessMemory* held) {
        Handle handle = Create(format, header);
        ASSERT_TRUE(handle);
        for (int i = 0; i < 3; ++i) {
            Feed(handle.get(), MakePacket(0, 16), 400000 * i);
            ASSERT_NE(Output(handle.get()), nullptr);
        }
        if (held != nullptr) *held = Measure();
    };
    cycle(nullptr);  // one-time costs of the first stream
    const ProcessMemory before = Measure();
    ProcessMemory held{};
    for (int i = 0; i < 4; ++i) cycle(&held);
    const ProcessMemory after = Measure();
    // Held: two black 1920 x 1080 pictures at least; given back: all but small change.
    EXPECT_GT(held.resident - before.resident, 5.5 * 1024 * 1024);
    EXPECT_LT(after.committed - before.committed, 256.0 * 1024);
    EXPECT_LT(after.resident - before.resident, 256.0 * 1024);
}

}  // namespace
