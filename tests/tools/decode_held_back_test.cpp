// SPDX-License-Identifier: LGPL-2.1-or-later
// rmhost's decode with a codec that holds one picture back, as RealVideo 3.0 and 4.0 decoders
// do: the stand-in codec library plays it, giving each frame's picture with the next call,
// the last one for the packet that ends the stream, dropping the one it holds when a picture
// of another size starts and giving nothing for a frame it refuses.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

#include "platform/win32_handles.h"
#include "tests/standins/video/video_standin_control.h"
#include "tests/support/codec_test_env.h"
#include "tests/support/standin_host.h"
#include "tests/tools/rm_test_files.h"
#include "tools/rm/rm_file.h"
#include "tools/rmhost/decode.h"
#include "tools/rmwrite/sample_file.h"

namespace {

using rmtest::PathOf;
using rmtest::WriteFile;
using videostandin::Call;

uint32_t Word(const uint8_t* at) { return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24; }

// The decoder the stand-in plays, one Transform call behind: after each call it is set up for
// the next one.
struct HoldingDecoder {
    videostandin::Settings settings = videostandin::DefaultSettings();
    const PlacedStandin* standin = nullptr;
    std::set<uint32_t> sizeChanges, refused;  // frame indexes
    uint32_t frame = 0;
    bool held = false;
    uint32_t heldTimeMs = 0;
    uint32_t endPackets = 0;  // calls without payload after the last frame

    static void Observe(const Call& call, void* context) { static_cast<HoldingDecoder*>(context)->After(call); }

    void After(const Call& call) {
        if (call.operation != videostandin::kTransform) return;
        if (Word(call.record) == 0) {
            endPackets += frame > 0 ? 1 : 0;
            held = false;
        } else {
            if (refused.count(frame) == 0) held = true, heldTimeMs = Word(call.record + 20);
            ++frame;
        }
        if (sizeChanges.count(frame) != 0) held = false;
        const bool gives = held && refused.count(frame) == 0 && sizeChanges.count(frame) == 0;
        settings.pictureFlags = gives ? 1 : 0;
        settings.outputTimeMs = heldTimeMs;
        standin->Configure(settings);
    }
};

class HeldBackDecodeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The sample file's frames 10 to 19 are coded at another size; only the frames that
        // start a size (0, 10, 20) stay key frames.
        bytes_ = rmwrite::MakeSampleFile(rmwrite::SampleFileOptions{}, nullptr);
        const rm::RmFile file = rm::RmFile::Open(std::make_unique<rm::MemorySource>(bytes_));
        rm::PacketReader reader(file);
        rm::Packet packet;
        while (reader.Next(packet)) {
            if (packet.streamNumber == 0 && packet.timeMs % 1000 != 0) bytes_[size_t(packet.offset) + 11] &= uint8_t(~2u);
        }
        input_ = PathOf(work_.Path()) / L"held.rm";
        WriteFile(input_, bytes_);
        ASSERT_TRUE(standin_.Place(root_, codecs_, u"video_standin_rv40.dll", u"drvc.dll"));
    }

    rmhost::DecodeSummary Decode(HoldingDecoder& decoder) {
        decoder.standin = &standin_;
        decoder.settings.pictureFlags = 0;  // nothing held before the first frame
        decoder.settings.echoTime = 0;
        decoder.settings.decodedWidth = 320;
        decoder.settings.decodedHeight = 240;
        decoder.settings.observer = HoldingDecoder::Observe;
        decoder.settings.observerContext = &decoder;
        EXPECT_TRUE(standin_.Configure(decoder.settings));
        rmhost::DecodeOptions o;
        o.input = input_;
        o.videoOut = PathOf(work_.Path()) / L"held.y4m";
        o.codecs = PathOf(codecs_.Path());
        o.plugin = PathOf(testenv::ExeFolder() + u"rmvbdec.dll");
        o.quiet = true;
        const rmhost::DecodeSummary summary = rmhost::RunDecode(o, nullptr);
        standin_.Configure(videostandin::DefaultSettings());
        return summary;
    }

    testenv::PrivateClassesRoot root_;
    testenv::TempFolder work_, codecs_;
    PlacedStandin standin_;
    std::vector<uint8_t> bytes_;
    std::filesystem::path input_;
};

TEST_F(HeldBackDecodeTest, TheEndPacketBringsTheLastPictureAndDropsAtASizeChangeAreNoDamage) {
    const struct {
        const char* name;
        std::set<uint32_t> sizeChanges, refused;
        uint32_t pictures, dropped, codecRefused;
    } cases[] = {
        {"every picture, the last for the end packet", {}, {}, 30, 0, 0},
        {"the pictures before the two size changes dropped", {10, 20}, {}, 28, 2, 0},
        {"a frame the codec refuses", {10, 20}, {25}, 27, 2, 1},
        {"a refused frame after a key frame", {}, {1}, 29, 0, 1},
        {"a refused frame before a key frame of the same size", {}, {9}, 29, 0, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HoldingDecoder decoder;
        decoder.sizeChanges = c.sizeChanges;
        decoder.refused = c.refused;
        const rmhost::DecodeSummary s = Decode(decoder);
        EXPECT_EQ(decoder.frame, 30u);
        EXPECT_EQ(decoder.endPackets, 1u);
        EXPECT_EQ(s.pictures, c.pictures);
        EXPECT_EQ(s.framesDroppedAtSizeChange, c.dropped);
        EXPECT_EQ(s.framesCodecRefused, c.codecRefused);
        EXPECT_EQ(s.picturesHeldBack, 0u);
        EXPECT_EQ(rmhost::ExitStatus(s), c.codecRefused > 0 ? rmhost::kExitDamaged : rmhost::kExitClean);
    }
}

}  // namespace
