// SPDX-License-Identifier: LGPL-2.1-or-later
// The handle's contract with its decoder, observed through a decoder that records its calls.
#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <string>
#include <vector>

#include "audio/ra_decoder.h"
#include "plugin/entry_points.h"
#include "common/fourcc.h"
#include "plugin/stream_handle.h"
#include "video/rv_decoder.h"

namespace {

// Tests a stream handle and the entry points around it by letting a fake decoder log its calls as
// text. The handle gets its decoder from RecordingFactory, the decoder appends to gCalls, and a
// test compares the whole list, so order, repeats and absent calls all count. gCalls and
// gOpenResult are shared globals, which the fixture resets before each of its tests. The tests of
// the shipped factory and of CreateDecoder stand outside the fixture and check results only.
std::vector<std::string> gCalls;
int32_t gOpenResult = 1;

// Each logged line carries the kind or the arguments, so a test can tell which of two decoders was
// closed and what it was given.
class RecordingDecoder final : public RMVBBaseDecoder {
public:
    explicit RecordingDecoder(int32_t kind) : kind_(kind) { gCalls.push_back("construct " + std::to_string(kind)); }
    ~RecordingDecoder() override { gCalls.push_back("destroy " + std::to_string(kind_)); }
    int32_t Open(const StreamFormat* format, const CodecConfig*) override {
        gCalls.push_back("open " + std::to_string(format->kind));
        return gOpenResult;
    }
    void Close() override { gCalls.push_back("close " + std::to_string(kind_)); }
    int32_t Decode(const uint8_t* data, int32_t size, int64_t time, int32_t syncFlag) override {
        // The address is kept apart from the log because its value changes from run to run and
        // could not be written in an expected string.
        lastData = data;
        gCalls.push_back("decode " + std::to_string(size) + " " + std::to_string(time) + " " +
                         std::to_string(syncFlag));
        // Adding 1000 makes the result differ from the size, so a caller that returned the length
        // instead of the decoder's answer would be caught: 56 bytes must give 1056.
        return size + 1000;
    }
    void* GetOutput() override {
        gCalls.push_back("output");
        return &output;
    }
    int32_t Flush() override {
        gCalls.push_back("flush");
        return -5;
    }

    const uint8_t* lastData = nullptr;
    int output = 0;

private:
    int32_t kind_;
};

// Returns null for other kinds and logs nothing, so a refused kind shows up as an empty call list.
std::unique_ptr<RMVBBaseDecoder> RecordingFactory(int32_t kind) {
    if (kind != kKindVideo && kind != kKindAudio) return nullptr;
    return std::make_unique<RecordingDecoder>(kind);
}

StreamFormat Format(uint32_t code, int32_t kind) {
    StreamFormat format{};
    format.fourcc = code;
    format.kind = kind;
    return format;
}

class StreamHandle : public ::testing::Test {
protected:
    // Needed before each test because a handle owned by a fixture is destroyed after the test body
    // and still writes its close and destroy lines to gCalls.
    void SetUp() override {
        gCalls.clear();
        gOpenResult = 1;
    }
    using Calls = std::vector<std::string>;
};

// The rows separate two refusals. A known fourcc with a bad kind fails but still stores the kind
// (RV30 with 7 leaves 7), while an unknown fourcc fails earlier and leaves kind at 0. COOK with
// kind 2 opens as kind 2, so the fourcc does not pick the decoder.
TEST_F(StreamHandle, KindAloneChoosesTheDecoder) {
    struct Case {
        uint32_t fourcc;
        int32_t kind;
        int32_t result;
        int32_t kindAfter;
        Calls calls;
    } cases[] = {
        {fourcc::COOK, 2, 1, 2, {"construct 2", "open 2"}},
        {fourcc::RV30, 3, 1, 3, {"construct 3", "open 3"}},
        {fourcc::RV40, 3, 1, 3, {"construct 3", "open 3"}},
        {fourcc::RV30, 7, 0, 7, {}},
        {fourcc::RV40, 1, 0, 1, {}},
        {MakeFourcc('X', 'Y', 'Z', 'W'), 3, 0, 0, {}},
        {0, 2, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fourcc);
        gCalls.clear();
        RMVBDecoder handle(RecordingFactory);
        const StreamFormat format = Format(c.fourcc, c.kind);
        EXPECT_EQ(handle.OpenStream(&format, nullptr), c.result);
        EXPECT_EQ(handle.kind, c.kindAfter);
        // A decoder must be present exactly in the rows that expect calls.
        EXPECT_EQ(handle.inner != nullptr, !c.calls.empty());
        EXPECT_EQ(gCalls, c.calls);
    }
}

TEST_F(StreamHandle, NullFormatLeavesTheHandleUnchanged) {
    RMVBDecoder handle(RecordingFactory);
    EXPECT_EQ(handle.OpenStream(nullptr, nullptr), 0);
    EXPECT_EQ(handle.kind, 0);
    EXPECT_EQ(handle.inner, nullptr);
}

// The old decoder is closed and destroyed before the new kind is tried, so a failed second opening
// leaves the handle with no decoder. With kind 9 the log stops at "destroy 2", inner is null and
// kind is already 9.
TEST_F(StreamHandle, ReopeningEndsTheOldDecoderFirst) {
    struct Case {
        const char* name;
        StreamFormat second;
        int32_t result;
        Calls calls;
    } cases[] = {
        {"a second kind that fails", Format(fourcc::RV40, 9), 0, {"construct 2", "open 2", "close 2", "destroy 2"}},
        {"a valid second kind", Format(fourcc::COOK, 3), 1,
         {"construct 2", "open 2", "close 2", "destroy 2", "construct 3", "open 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gCalls.clear();
        RMVBDecoder handle(RecordingFactory);
        const StreamFormat video = Format(fourcc::RV40, 2);
        ASSERT_EQ(handle.OpenStream(&video, nullptr), 1);
        EXPECT_EQ(handle.OpenStream(&c.second, nullptr), c.result);
        EXPECT_EQ(gCalls, c.calls);
        EXPECT_EQ(handle.inner != nullptr, c.result != 0);
        EXPECT_EQ(handle.kind, c.second.kind);
    }
}

// The shipped factory: the kind alone decides, whatever the fourcc says. Without a codec library
// the opening fails, and the failed decoder stays for the handle's destruction.
TEST(StreamHandleFactory, KindAloneChoosesTheRealDecoder) {
    const struct {
        uint32_t fourcc;
        int32_t kind;
        bool video;
    } cases[] = {{fourcc::COOK, kKindVideo, true}, {fourcc::RV30, kKindAudio, false},
                 {fourcc::RV40, kKindVideo, true}, {fourcc::SIPR, kKindAudio, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fourcc);
        // No factory is passed here, so the handle uses its default one and real decoder classes
        // are built.
        RMVBDecoder handle;
        const StreamFormat format = Format(c.fourcc, c.kind);
        EXPECT_EQ(handle.OpenStream(&format, nullptr), 0);
        // This has to stop the case: a dynamic_cast of a null pointer gives null, so the two
        // checks below would report a wrong type instead of a missing decoder.
        ASSERT_NE(handle.inner, nullptr);
        EXPECT_EQ(dynamic_cast<RVDecoder*>(handle.inner.get()) != nullptr, c.video);
        EXPECT_EQ(dynamic_cast<RADecoder*>(handle.inner.get()) != nullptr, !c.video);
    }
}

TEST_F(StreamHandle, FailedOpenIsFollowedByCloseAndDestructionOnly) {
    // Must be set before the opening, since Open reads it when called. SetUp puts it back to 1 for
    // the next test.
    gOpenResult = 0;
    {
        // The inner scope ends the handle's life before the log is compared, so the close and
        // destroy lines are already in it.
        RMVBDecoder handle(RecordingFactory);
        const StreamFormat format = Format(fourcc::COOK, 3);
        EXPECT_EQ(handle.OpenStream(&format, nullptr), 0);
        EXPECT_NE(handle.inner, nullptr);  // kept for the destruction
    }
    EXPECT_EQ(gCalls, (Calls{"construct 3", "open 3", "close 3", "destroy 3"}));
}

TEST_F(StreamHandle, DestroyingAHandleWithoutDecoderFreesOnlyTheHandle) {
    { RMVBDecoder handle(RecordingFactory); }
    EXPECT_TRUE(gCalls.empty());
}

// The entry points forward to whatever decoder stands behind a handle.
class EntryPoints : public StreamHandle {
protected:
    // Opens a decoder for every test of this fixture, then clears the log so that the lists hold
    // only what the entry points caused.
    void SetUp() override {
        StreamHandle::SetUp();
        handle = std::make_unique<RMVBDecoder>(RecordingFactory);
        const StreamFormat format = Format(fourcc::RV20, 2);
        ASSERT_EQ(handle->OpenStream(&format, nullptr), 1);
        gCalls.clear();
    }
    // The unchecked cast holds because RecordingFactory builds no other type. It needs an open
    // handle, as inner is dereferenced.
    RecordingDecoder& Inner() { return static_cast<RecordingDecoder&>(*handle->inner); }
    std::unique_ptr<RMVBDecoder> handle;
};

// The length is end minus start and the pointer is buffer plus start: 4 to 60 gives 56 bytes from
// packet + 4. Only the lowest flag bit reaches the decoder, so 0xFFFFFFFE becomes 0 and 3 becomes
// 1. An empty range, 10 to 10, is still handed over with size 0.
TEST_F(EntryPoints, DecodeSampleHandsOverStartLengthTimeAndSyncBit) {
    uint8_t packet[64] = {};
    struct Case {
        int32_t start, end;
        uint32_t flags;
        int64_t time;
        int32_t result;
        const char* call;
    } cases[] = {
        {10, 10, 0, 5, 1000, "decode 0 5 0"},
        {4, 60, 1, -7, 1056, "decode 56 -7 1"},
        {0, 64, 0xFFFFFFFE, 123456789012345, 1064, "decode 64 123456789012345 0"},
        {0, 1, 3, 0, 1001, "decode 1 0 1"},
    };
    for (const Case& c : cases) {
        gCalls.clear();
        InputSample sample{};
        sample.buffer = packet;
        sample.dataStart = c.start;
        sample.dataEnd = c.end;
        sample.flags = c.flags;
        sample.timestamp = c.time;
        EXPECT_EQ(DecodeSample(handle.get(), &sample), c.result);
        EXPECT_EQ(gCalls, (Calls{c.call}));
        EXPECT_EQ(Inner().lastData, packet + c.start);
    }
}

// The smallest reversed range, 8 to 7, is one byte from the empty range that is accepted. The
// result 0 is the refusal's own, since the recording decoder would have added 1000.
TEST_F(EntryPoints, SampleEndingBeforeItStartsIsRefusedWithoutACall) {
    uint8_t packet[16] = {};
    InputSample sample{};
    sample.buffer = packet;
    sample.dataStart = 8;
    sample.dataEnd = 7;
    EXPECT_EQ(DecodeSample(handle.get(), &sample), 0);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(EntryPoints, OutputAndFlushAreForwarded) {
    EXPECT_EQ(GetDecodedOutput(handle.get()), &Inner().output);
    FlushDecoder(handle.get());
    EXPECT_EQ(gCalls, (Calls{"output", "flush"}));
}

// Covers three levels of absence: no handle, no sample, and a handle that was never opened and so
// has no decoder. The fixture's own decoder is open, so a call slipping through with the null
// sample would appear in the log.
TEST_F(EntryPoints, NullHandlesAndRecordsDoNothing) {
    InputSample sample{};
    EXPECT_EQ(DecodeSample(nullptr, &sample), 0);
    EXPECT_EQ(DecodeSample(handle.get(), nullptr), 0);
    EXPECT_EQ(GetDecodedOutput(nullptr), nullptr);
    FlushDecoder(nullptr);
    ReleaseDecoder(nullptr);
    RMVBDecoder empty(RecordingFactory);
    EXPECT_EQ(DecodeSample(&empty, &sample), 0);
    EXPECT_EQ(GetDecodedOutput(&empty), nullptr);
    FlushDecoder(&empty);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(EntryPoints, ReleaseClosesAndDestroysTheDecoder) {
    // release() gives up the unique_ptr's ownership, because ReleaseDecoder frees the handle and a
    // second delete would follow at the fixture's end.
    ReleaseDecoder(handle.release());
    EXPECT_EQ(gCalls, (Calls{"close 2", "destroy 2"}));
}

// The handle is a raw pointer owned by the test until ReleaseDecoder, which ends both the decoder
// and the handle.
TEST_F(StreamHandle, CreatedHandleHoldsTheOpenedDecoder) {
    const StreamFormat format = Format(fourcc::DNET, 3);
    RMVBDecoder* handle = CreateOpenedHandle(RecordingFactory, &format, nullptr);
    ASSERT_NE(handle, nullptr);
    EXPECT_NE(handle->inner, nullptr);
    ReleaseDecoder(handle);
    EXPECT_EQ(gCalls, (Calls{"construct 3", "open 3", "close 3", "destroy 3"}));
}

// Each call has one thing wrong: no format, a known fourcc with kind 1, then kind 3 with an
// unknown fourcc.
TEST(CreateDecoderEntry, RefusesWhatNoDecoderServes) {
    StreamFormat format = Format(fourcc::RV40, 2);
    EXPECT_EQ(CreateDecoder(nullptr, nullptr), nullptr);
    format.kind = 1;
    EXPECT_EQ(CreateDecoder(&format, nullptr), nullptr);
    format = Format(MakeFourcc('N', 'O', 'N', 'E'), 3);
    EXPECT_EQ(CreateDecoder(&format, nullptr), nullptr);
}

}  // namespace
