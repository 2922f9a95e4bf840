// SPDX-License-Identifier: LGPL-2.1-or-later
// The plug-in called under the loader's lock, with the real DLL: a codec library whose DllMain
// creates (and releases) a decoder, and a host DLL that releases a decoder in its
// DLL_PROCESS_DETACH while another thread creates decoders. Neither may hang.
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "codeclib/codec_library_search.h"
#include "platform/win32_handles.h"
#include "plugin/decoder_info.h"
#include "common/fourcc.h"
#include "tests/support/bounded_call.h"
#include "tests/support/codec_test_env.h"
#include "tests/support/standin_host.h"
#include "tests/video/video_header_builder.h"

namespace {

using GetDecoderInfoArrayFn = const DecoderInfo*(RM_STDCALL*)();
using ReentrantCreateResultFn = int32_t(RM_STDCALL*)();
using HoldDecoderFn = void(RM_STDCALL*)(RMVBDecoder*, ReleaseDecoderFn);

constexpr DWORD kHangMs = 30000;

HMODULE LoadBuilt(const char16_t* name) {
    return LoadLibraryW(reinterpret_cast<const wchar_t*>((testenv::ExeFolder() + name).c_str()));
}

template <typename Fn>
Fn Export(HMODULE module, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// The plug-in loaded by path and its catalogue row for a fourcc.
class LoadedPluginRow {
public:
    explicit LoadedPluginRow(uint32_t fourcc) : plugin_(LoadBuilt(u"rmvbdec.dll")) {
        const auto info = plugin_ ? Export<GetDecoderInfoArrayFn>(plugin_.get(), "GetDecoderInfoArray") : nullptr;
        for (const DecoderInfo* row = info != nullptr ? info() : nullptr; row != nullptr && row->CreateDecoder != nullptr;
             ++row) {
            if (row->fourcc == fourcc) row_ = row;
        }
    }
    const DecoderInfo* operator->() const { return row_; }
    explicit operator bool() const { return row_ != nullptr; }

private:
    win32::UniqueLibrary plugin_;
    const DecoderInfo* row_ = nullptr;
};

// A private registry root whose RealNetworks codecs folder holds one stand-in under a codec
// library's name, and the loaded plug-in's row for a fourcc.
struct PluginWithCodec {
    PluginWithCodec(const char16_t* fileName, const char16_t* builtName, uint32_t fourcc)
        : codec(folder.Place(fileName, builtName)), row(fourcc) {
        root.SetFolder(kRealNetworksCodecsKey, folder.Path());
    }

    testenv::PrivateClassesRoot root;
    testenv::TempFolder folder;
    const std::u16string codec;
    const LoadedPluginRow row;
};

TEST(UnderTheLoaderLock, ACodecWhoseDllMainCreatesADecoderGetsOne) {
    const PluginWithCodec setup(u"COOK.dll", u"audio_standin_reentrant.dll", fourcc::COOK);
    const LoadedPluginRow& row = setup.row;
    const std::u16string& codec = setup.codec;
    ASSERT_TRUE(row);
    {
        const StreamFormat format = AudioFormat(fourcc::COOK, 22050, 1);
        RMVBDecoder* decoder = nullptr;
        int32_t inner = -2;
        {
            const testenv::BoundedCall create([&] {
                decoder = row->CreateDecoder(&format, nullptr);
                const HMODULE loaded = GetModuleHandleW(reinterpret_cast<const wchar_t*>(codec.c_str()));
                const auto result = loaded ? Export<ReentrantCreateResultFn>(loaded, "ReentrantCreateResult") : nullptr;
                if (result != nullptr) inner = result();
            });
            if (!create.Finished(kHangMs)) testenv::AbandonHungProcess("CreateDecoder with a DllMain that creates one");
        }
        // The library is found and loaded for the inner stream as for any other.
        EXPECT_EQ(inner, 1) << "the decoder created in the DllMain";
        ASSERT_NE(decoder, nullptr);
        EXPECT_TRUE(testenv::IsLoaded(codec));
        row->ReleaseDecoder(decoder);
        EXPECT_FALSE(testenv::IsLoaded(codec)) << "a use of the inner decoder was kept";
    }
}

TEST(UnderTheLoaderLock, AHostDllReleasesInItsDetachWhileAnotherThreadCreates) {
    const PluginWithCodec setup(u"drvc.dll", u"video_standin_rv20.dll", fourcc::RV40);
    const LoadedPluginRow& row = setup.row;
    const std::u16string& codec = setup.codec;
    ASSERT_TRUE(row);
    HeaderFields fields;
    fields.codedFourcc = fourcc::RV40;
    fields.codedWidth = 64;
    fields.codedHeight = 48;
    const std::vector<uint8_t> header = BuildHeader(fields);
    const CodecConfig config = ConfigOf(header);
    const StreamFormat format = VideoFormat(fourcc::RV40, 64, 48);

    constexpr int kRounds = 20;
    std::atomic<bool> stop{false};
    std::atomic<int> created{0}, failed{0};
    // Every create of a library found in a folder calls the loader, and so does the last release.
    const testenv::BoundedCall creating([&] {
        while (!stop.load()) {
            RMVBDecoder* decoder = row->CreateDecoder(&format, &config);
            if (decoder == nullptr) {
                ++failed;
                continue;
            }
            ++created;
            row->ReleaseDecoder(decoder);
        }
    });
    ASSERT_TRUE(creating.Started());
    for (int round = 0; round < kRounds; ++round) {
        HMODULE host = LoadBuilt(u"detach_host.dll");
        ASSERT_NE(host, nullptr);
        const auto hold = Export<HoldDecoderFn>(host, "HoldDecoder");
        ASSERT_NE(hold, nullptr);
        RMVBDecoder* held = row->CreateDecoder(&format, &config);
        ASSERT_NE(held, nullptr);
        hold(held, row->ReleaseDecoder);
        const int before = created.load();
        while (created.load() == before) SwitchToThread();  // the other thread is at work
        const testenv::BoundedCall unload([host] { FreeLibrary(host); });
        if (!unload.Finished(kHangMs)) testenv::AbandonHungProcess("a host DLL's detach releasing a decoder");
    }
    stop = true;
    if (!creating.Finished(kHangMs)) testenv::AbandonHungProcess("CreateDecoder beside a host DLL's detach");
    EXPECT_EQ(failed.load(), 0);
    EXPECT_GT(created.load(), kRounds);
    EXPECT_FALSE(testenv::IsLoaded(codec)) << "a use was lost or kept";
}

}  // namespace
