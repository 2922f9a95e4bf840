// The DLL as a host sees it: loaded by path, catalogue through the export, every entry point
// called through the catalogue with the argument words pushed by hand.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plugin/decoder_info.h"
#include "plugin/fourcc.h"
#include "tests/plugin/stack_call.h"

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

// Every entry point removes exactly its own argument words, on an aligned and on a misaligned
// stack, through real code paths (a stream whose codec library is not installed here).
TEST_F(LoadedPlugin, EntryPointsRemoveTheirOwnArgumentsOnAnyStack) {
    for (bool misalign : {false, true}) {
        SCOPED_TRACE(misalign ? "misaligned" : "aligned");
        const DecoderInfo* rows = Catalogue(misalign);
        for (int row = 0; row < 13; ++row) {
            const DecoderInfo& info = rows[row];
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
            const uint32_t createArgs[2] = {uint32_t(uintptr_t(&format)), 0};
            const StackCall created =
                CallPushingWords(reinterpret_cast<const void*>(info.CreateDecoder), createArgs, 2, misalign);
            EXPECT_EQ(created.bytesLeft, 0);
            const uint32_t handle = created.result;  // null without a codec library; the words are the same

            uint8_t packet[32] = {};
            InputSample sample{};
            sample.buffer = packet;
            sample.dataEnd = sizeof packet;
            const uint32_t decodeArgs[2] = {handle, uint32_t(uintptr_t(&sample))};
            EXPECT_EQ(CallPushingWords(reinterpret_cast<const void*>(info.DecodeSample), decodeArgs, 2, misalign).bytesLeft, 0);
            EXPECT_EQ(CallPushingWords(reinterpret_cast<const void*>(info.GetDecodedOutput), &handle, 1, misalign).bytesLeft, 0);
            EXPECT_EQ(CallPushingWords(reinterpret_cast<const void*>(info.FlushDecoder), &handle, 1, misalign).bytesLeft, 0);
            EXPECT_EQ(CallPushingWords(reinterpret_cast<const void*>(info.ReleaseDecoder), &handle, 1, misalign).bytesLeft, 0);
        }
    }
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
