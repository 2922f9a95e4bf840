// SPDX-License-Identifier: LGPL-2.1-or-later
// A codec library's own imports come from its folder, the application folder and the system
// folders, never from the current directory, where the media file and whatever was planted
// beside it sit. drvc.dll here imports depx.dll.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "codeclib/codec_library_search.h"
#include "common/fourcc.h"
#include "tests/support/codec_test_env.h"
#include "tests/support/standin_host.h"

namespace {

const char16_t kDependency[] = u"depx.dll";

// Gives an empty string both when the variable is unset (length 0) and when the value does not
// fit, since the call then returns the needed size, which is above MAX_PATH.
std::u16string DependencyLoadedFrom() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"RMVB_DEPX_LOADED", path, MAX_PATH);
    return std::u16string(reinterpret_cast<const char16_t*>(path), length < MAX_PATH ? length : 0);
}

// The fixture's folders outlive each test's locals, so the handle and the current-directory scope
// end before the folders do.
class CodecDependency : public testing::Test {
protected:
    void SetUp() override {
        // The environment belongs to the whole process, so a path left by an earlier test would
        // otherwise be read as this test's result.
        SetEnvironmentVariableW(L"RMVB_DEPX_LOADED", nullptr);
        codec_ = codecs_.Place(u"drvc.dll", u"video_standin_dep.dll");
        root_.SetFolder(kRealNetworksCodecsKey, codecs_.Path());
    }

    static std::u16string Built() { return testenv::ExeFolder() + u"dependency\\" + kDependency; }
    // Returns void because ASSERT_NE needs that; FALSE lets the copy replace an existing file of
    // the same name.
    static void CopyDependency(const std::u16string& folder) {
        ASSERT_NE(CopyFileW(reinterpret_cast<const wchar_t*>(Built().c_str()),
                            reinterpret_cast<const wchar_t*>((folder + kDependency).c_str()), FALSE), 0);
    }

    Handle CreateVideoDecoder() {
        // Bytes 0-3 hold the size 34 big-endian, and the pairs 0, 64 and 0, 48 are the 64 x 48
        // given to VideoFormat; the 18 bytes not listed are zero.
        uint8_t header[34] = {0, 0, 0, 34, 'V', 'I', 'D', 'O', 'R', 'V', '4', '0', 0, 64, 0, 48};
        const CodecConfig config = ConfigOf(header, sizeof header);
        const StreamFormat format = VideoFormat(fourcc::RV40, 64, 48);
        return Handle(CreateDecoder(&format, &config));
    }

    testenv::PrivateClassesRoot root_;
    testenv::TempFolder codecs_;
    testenv::TempFolder mediaFolder_;
    std::u16string codec_;
};

TEST_F(CodecDependency, BesideTheCodecItIsFound) {
    CopyDependency(codecs_.Path());
    testenv::CurrentDirectoryScope inMedia(mediaFolder_.Path());
    {
        const Handle handle = CreateVideoDecoder();
        ASSERT_NE(handle, nullptr) << "the codec's own folder was not searched for its imports";
        EXPECT_EQ(testenv::ModulePath(testenv::LoadedModule(kDependency)), codecs_.Path() + kDependency);
    }
    EXPECT_FALSE(testenv::IsLoaded(codec_));
    EXPECT_FALSE(testenv::IsLoaded(kDependency));
}

TEST_F(CodecDependency, OnlyInTheCurrentDirectoryItIsNeverLoaded) {
    CopyDependency(mediaFolder_.Path());
    testenv::CurrentDirectoryScope inMedia(mediaFolder_.Path());
    EXPECT_EQ(CreateVideoDecoder(), nullptr);
    // IsLoaded alone would miss a dependency that was loaded and unloaded again during the failed
    // creation; the variable still shows it.
    EXPECT_EQ(DependencyLoadedFrom(), u"") << "the planted library ran inside the host";
    EXPECT_FALSE(testenv::IsLoaded(codec_));
    EXPECT_FALSE(testenv::IsLoaded(kDependency));
}

TEST_F(CodecDependency, BesideTheCodecWinsOverTheCurrentDirectory) {
    CopyDependency(codecs_.Path());
    CopyDependency(mediaFolder_.Path());
    testenv::CurrentDirectoryScope inMedia(mediaFolder_.Path());
    const Handle handle = CreateVideoDecoder();
    ASSERT_NE(handle, nullptr);
    // Both copies share one file name, so only the full path tells which was loaded.
    EXPECT_EQ(DependencyLoadedFrom(), codecs_.Path() + kDependency);
}

}  // namespace
