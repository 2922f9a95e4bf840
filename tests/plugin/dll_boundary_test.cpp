// SPDX-License-Identifier: LGPL-2.1-or-later
// The DLL as a host sees it: loaded by path, catalogue through the export, every entry point
// called through the catalogue with the argument words pushed by hand.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "codeclib/codec_library_search.h"
#include "plugin/decoder_info.h"
#include "common/fourcc.h"
#include "tests/plugin/stack_call.h"
#include "tests/standins/video/video_standin_control.h"
#include "tests/support/codec_test_env.h"
#include "tests/support/standin_host.h"

namespace {

std::wstring PluginPath() {
    wchar_t path[MAX_PATH] = {};
    std::wstring exe(path, GetModuleFileNameW(nullptr, path, MAX_PATH));
    return exe.substr(0, exe.find_last_of(L"\\/") + 1) + L"rmvbdec.dll";
}

class LoadedPlugin : public ::testing::Test {
protected:
    void SetUp() override {
        module = LoadLibraryW(PluginPath().c_str());
        ASSERT_NE(module, nullptr);
        getInfo = reinterpret_cast<const void*>(GetProcAddress(module, "GetDecoderInfoArray"));
        ASSERT_NE(getInfo, nullptr);
    }
    void TearDown() override {
        if (module) FreeLibrary(module);
    }
    const DecoderInfo* Catalogue(bool misalign = false) {
        const StackCall call = CallPushingWords(getInfo, nullptr, 0, misalign);
        EXPECT_EQ(call.bytesLeft, 0);
        return reinterpret_cast<const DecoderInfo*>(uintptr_t(call.result));
    }
    HMODULE module = nullptr;
    const void* getInfo = nullptr;
};

TEST_F(LoadedPlugin, ExportGivesTheSameCatalogueEveryTime) {
    const DecoderInfo* first = Catalogue();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Catalogue(), first);
    EXPECT_EQ(Catalogue(true), first);
    EXPECT_EQ(first[3].fourcc, fourcc::RV40);
    EXPECT_EQ(first[12].fourcc, fourcc::RACP);
    const DecoderInfo zero{};
    EXPECT_EQ(std::memcmp(&first[13], &zero, sizeof zero), 0);
}

// An RV40 header of 64 x 48 (34 bytes, the least a video stream opens with) and a RealAudio
// header of one row of 32 bytes in sub-packets of 16, without codec data.
const uint8_t kRv40Header[34] = {0, 0, 0, 34, 'V', 'I', 'D', 'O', 'R', 'V', '4', '0', 0, 64, 0, 48};

std::vector<uint8_t> CookHeader() {
    std::vector<uint8_t> header(78, 0);
    header[0] = 0x2E;  // ".ra"
    header[1] = 0x72;
    header[2] = 0x61;
    header[17] = 5;   // version
    header[27] = 32;  // coded frame size
    header[41] = 1;   // sub-packet count
    header[45] = 16;  // sub-packet size
    return header;
}

// Every entry point removes exactly its own argument words, on an aligned and on a misaligned
// stack, through real code paths: the RV40 and COOK streams open against stand-in codec
// libraries (live handles that decode, give output, flush and release), the other rows' streams
// find no usable codec library (null handles).
TEST_F(LoadedPlugin, EntryPointsRemoveTheirOwnArgumentsOnAnyStack) {
    testenv::PrivateClassesRoot root;
    testenv::TempFolder folder;
    PlacedStandin video, audio;
    ASSERT_TRUE(video.Place(root, folder, u"video_standin_rv40.dll", u"drvc.dll"));
    ASSERT_TRUE(audio.Place(root, folder, u"audio_standin_full.dll", u"COOK.dll"));
    videostandin::Settings pictures = videostandin::DefaultSettings();
    pictures.decodedWidth = 64;
    pictures.decodedHeight = 48;
    ASSERT_TRUE(video.Configure(pictures));
    const std::vector<uint8_t> cookHeader = CookHeader();

    for (bool misalign : {false, true}) {
        SCOPED_TRACE(misalign ? "misaligned" : "aligned");
        const DecoderInfo* rows = Catalogue(misalign);
        for (int row = 0; row < 13; ++row) {
            const DecoderInfo& info = rows[row];
            SCOPED_TRACE(row);
            const uint32_t five[5] = {1, 2, 3, 4, 5};
            EXPECT_EQ(CallPushingWords(reinterpret_cast<const void*>(info.ReservedEntry1), five, 5, misalign).bytesLeft, 0);
            EXPECT_EQ(CallPushingWords(reinterpret_cast<const void*>(info.ReservedEntry2), five, 5, misalign).bytesLeft, 0);

            StreamFormat format{};
            format.kind = info.kind;
            format.fourcc = info.fourcc;
            format.width = 64;
            format.height = 48;
            format.frameRate = 25.0;
            format.sampleRate = 8000;
            format.channels = 1;
            format.bitsPerSample = 16;
            const bool live = info.fourcc == fourcc::RV40 || info.fourcc == fourcc::COOK;
            CodecConfig config{};
            if (info.fourcc == fourcc::RV40) config = ConfigOf(kRv40Header, int32_t(sizeof kRv40Header));
            if (info.fourcc == fourcc::COOK) config = ConfigOf(cookHeader);
            const uint32_t createArgs[2] = {uint32_t(uintptr_t(&format)), live ? uint32_t(uintptr_t(&config)) : 0};
            const StackCall created =
                CallPushingWords(reinterpret_cast<const void*>(info.CreateDecoder), createArgs, 2, misalign);
            EXPECT_EQ(created.bytesLeft, 0);
            const uint32_t handle = created.result;
            EXPECT_EQ(handle != 0, live);

            // One video packet (a single segment) or one whole COOK super-block.
            uint8_t packet[32] = {};
            InputSample sample{};
            sample.buffer = packet;
            sample.dataEnd = sizeof packet;
            const uint32_t decodeArgs[2] = {handle, uint32_t(uintptr_t(&sample))};
            const StackCall decoded =
                CallPushingWords(reinterpret_cast<const void*>(info.DecodeSample), decodeArgs, 2, misalign);
            EXPECT_EQ(decoded.bytesLeft, 0);
            EXPECT_EQ(decoded.result, live ? uint32_t(sizeof packet) : 0u);
            const StackCall output =
                CallPushingWords(reinterpret_cast<const void*>(info.GetDecodedOutput), &handle, 1, misalign);
            EXPECT_EQ(output.bytesLeft, 0);
            EXPECT_EQ(output.result != 0, live) << "a live handle has a picture or a block waiting";
            EXPECT_EQ(CallPushingWords(reinterpret_cast<const void*>(info.FlushDecoder), &handle, 1, misalign).bytesLeft, 0);
            EXPECT_EQ(CallPushingWords(reinterpret_cast<const void*>(info.ReleaseDecoder), &handle, 1, misalign).bytesLeft, 0);
        }
    }
    video.DropOwnLoad();
    audio.DropOwnLoad();
    EXPECT_FALSE(video.Loaded()) << "every live handle gave its library back";
    EXPECT_FALSE(audio.Loaded());
}

TEST_F(LoadedPlugin, NullArgumentsGiveNullOrZero) {
    const DecoderInfo& row = Catalogue()[0];
    EXPECT_EQ(row.CreateDecoder(nullptr, nullptr), nullptr);
    InputSample sample{};
    EXPECT_EQ(row.DecodeSample(nullptr, &sample), 0);
    EXPECT_EQ(row.GetDecodedOutput(nullptr), nullptr);
    row.FlushDecoder(nullptr);
    row.ReleaseDecoder(nullptr);
    StreamFormat format{};
    format.kind = 1;
    format.fourcc = fourcc::RV40;
    EXPECT_EQ(row.CreateDecoder(&format, nullptr), nullptr);
}

}  // namespace
