// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tests/video/video_standin_fixture.h"

#include <cstring>

#include "codeclib/codec_library_search.h"
#include "common/callconv.h"

std::vector<uint8_t> MakePacket(uint8_t k, size_t size) {
    std::vector<uint8_t> packet(size);
    // Seven is odd, so the pattern runs through 256 different values before it repeats (1, 8, 15
    // and so on).
    for (size_t i = 0; i < size; ++i) packet[i] = uint8_t(i * 7 + 1);
    if (size > 0) packet[0] = k;
    return packet;
}

// Copied with memcpy because the offset need not be aligned; the caller keeps offset + 4 within
// the record.
uint32_t Word(const videostandin::Call& call, size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, call.record + offset, sizeof(value));
    return value;
}

VideoStandinTest::VideoStandinTest() { settings.log = &log; }

// A failed ASSERT leaves only this function, so the test body goes on unless it checks for fatal
// failures itself.
void VideoStandinTest::UseStandin(const char16_t* builtName, const char16_t* fileName) {
    ASSERT_TRUE(standin_.Place(root, folder, builtName, fileName));
    standinPath = standin_.Path();
    Configure();
}

void VideoStandinTest::Configure() {
    ASSERT_TRUE(standin_.Configure(settings)) << "the stand-in is configured through the test's own load";
}

void VideoStandinTest::DropOwnLoad() { standin_.DropOwnLoad(); }

bool VideoStandinTest::StandinLoaded() const { return standin_.Loaded(); }

Handle VideoStandinTest::Create(const StreamFormat& format, const CodecConfig* config) {
    return Handle(CreateDecoder(&format, config));
}

Handle VideoStandinTest::Create(const StreamFormat& format, const std::vector<uint8_t>& header) {
    const CodecConfig config = ConfigOf(header);
    return Create(format, &config);
}

// The header has 16-bit sizes, so a width or height above 65535 would wrap there but not in the
// format.
Handle VideoStandinTest::CreateStream(int32_t width, int32_t height, double frameRate) {
    HeaderFields fields;
    fields.codedWidth = uint16_t(width);
    fields.codedHeight = uint16_t(height);
    return Create(VideoFormat(fourcc::RV40, width, height, frameRate), BuildHeader(fields));
}

int32_t VideoStandinTest::Feed(RMVBDecoder* handle, const std::vector<uint8_t>& packet, int64_t time, uint32_t flags) {
    return FeedPacket(handle, packet, time, flags);
}

const VideoPicture* VideoStandinTest::Output(RMVBDecoder* handle) {
    return static_cast<const VideoPicture*>(GetDecodedOutput(handle));
}

std::vector<videostandin::Call> VideoStandinTest::AllCalls() const {
    return std::vector<videostandin::Call>(log.calls, log.calls + log.count);
}

std::vector<videostandin::Call> VideoStandinTest::Calls(videostandin::Operation operation) const {
    std::vector<videostandin::Call> found;
    for (uint32_t i = 0; i < log.count; ++i)
        if (log.calls[i].operation == operation) found.push_back(log.calls[i]);
    return found;
}

// Only the counters go back to 0; old records stay in the array beyond count, where Calls and
// AllCalls do not look.
void VideoStandinTest::ClearLog() {
    log.count = 0;
    log.dropped = 0;
}
