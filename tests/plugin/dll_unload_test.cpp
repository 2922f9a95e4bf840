// SPDX-License-Identifier: LGPL-2.1-or-later
// Unloading the plug-in with codec libraries still listed in its cache: the entries go, the
// libraries stay loaded (handles still alive at that point are abandoned, not destroyed).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "codeclib/codec_library_search.h"
#include "plugin/decoder_info.h"
#include "common/fourcc.h"
#include "tests/support/codec_test_env.h"

namespace {

using GetDecoderInfoArrayFn = const DecoderInfo*(RM_STDCALL*)();

TEST(PluginUnload, LeavesCodecLibrariesOfLiveEntriesLoaded) {
    testenv::PrivateClassesRoot root;
    testenv::TempFolder folder;
    const std::u16string codec = folder.Place(u"drvc.dll", u"video_standin_rv20.dll");
    root.SetFolder(kRealNetworksCodecsKey, folder.Path());

    HMODULE plugin = LoadLibraryW(reinterpret_cast<const wchar_t*>((testenv::ExeFolder() + u"rmvbdec.dll").c_str()));
    ASSERT_NE(plugin, nullptr);
    auto getInfo = reinterpret_cast<GetDecoderInfoArrayFn>(
        reinterpret_cast<void*>(GetProcAddress(plugin, "GetDecoderInfoArray")));
    ASSERT_NE(getInfo, nullptr);
    const DecoderInfo& row = getInfo()[3];

    uint8_t header[34] = {0, 0, 0, 34, 'V', 'I', 'D', 'O', 'R', 'V', '4', '0', 0, 64, 0, 48};
    CodecConfig config{};
    config.data = header;
    config.size = sizeof header;
    StreamFormat format{};
    format.kind = kKindVideo;
    format.fourcc = fourcc::RV40;
    format.width = 64;
    format.height = 48;
    format.frameRate = 25.0;

    RMVBDecoder* kept = row.CreateDecoder(&format, &config);
    ASSERT_NE(kept, nullptr);
    RMVBDecoder* released = row.CreateDecoder(&format, &config);
    ASSERT_NE(released, nullptr);
    row.ReleaseDecoder(released);
    ASSERT_TRUE(testenv::IsLoaded(codec));

    // The remaining entry holds one load; freeing it at unload would unload the codec.
    FreeLibrary(plugin);
    EXPECT_FALSE(testenv::IsLoaded(testenv::ExeFolder() + u"rmvbdec.dll"));
    EXPECT_TRUE(testenv::IsLoaded(codec));
    (void)kept;  // abandoned with the plug-in, as a host that unloads early would leave it
}

}  // namespace
