#include "tests/video/video_standin_fixture.h"

#include <cstring>

#include "codeclib/codec_library_search.h"
#include "plugin/callconv.h"

namespace {


void PutBigEndian(std::vector<uint8_t>& bytes, size_t offset, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[offset + i] = uint8_t(value >> (8 * (width - 1 - i)));
}

}  // namespace

std::vector<uint8_t> BuildHeader(const HeaderFields& fields, size_t size) {
    std::vector<uint8_t> bytes(std::max<size_t>(size, 48), 0xEE);
    PutBigEndian(bytes, 0, uint32_t(size), 4);
    std::memcpy(&bytes[4], "VIDO", 4);
    for (int i = 0; i < 4; ++i) bytes[8 + i] = uint8_t(fields.codedFourcc >> (8 * i));
    PutBigEndian(bytes, 12, fields.codedWidth, 2);
    PutBigEndian(bytes, 14, fields.codedHeight, 2);
    PutBigEndian(bytes, 16, 12, 2);
    PutBigEndian(bytes, 18, 0x00180000, 4);
    PutBigEndian(bytes, 22, 0x00000000, 4);
    PutBigEndian(bytes, 26, fields.subFormat, 4);
    PutBigEndian(bytes, 30, fields.version, 4);
    std::memcpy(&bytes[34], fields.extraSizes, sizeof(fields.extraSizes));
    bytes.resize(size);
    return bytes;
}

std::vector<uint8_t> MakePacket(uint8_t k, size_t size) {
    std::vector<uint8_t> packet(size);
    for (size_t i = 0; i < size; ++i) packet[i] = uint8_t(i * 7 + 1);
    if (size > 0) packet[0] = k;
    return packet;
}

uint32_t Word(const videostandin::Call& call, size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, call.record + offset, sizeof(value));
    return value;
}

VideoStandinTest::VideoStandinTest() { settings.log = &log; }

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

void VideoStandinTest::ClearLog() {
    log.count = 0;
    log.dropped = 0;
}
