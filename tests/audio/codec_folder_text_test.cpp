// SPDX-License-Identifier: LGPL-2.1-or-later
// The folder text an audio codec library is handed (RAOpenCodec2's folder and the access path
// "DT_Codecs=<folder>"), for codec folders whose names the ANSI code page holds and for those
// it cannot hold. In the second case the text is the folder's short form, so that a codec that
// opens files of its own from its folder still finds them.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "codeclib/codec_library_search.h"
#include "codeclib/platform.h"
#include "platform/win32_handles.h"
#include "platform/win32_text.h"
#include "plugin/entry_points.h"
#include "common/fourcc.h"
#include "tests/audio/audio_header_builder.h"
#include "tests/standins/audio/audio_standin_control.h"
#include "tests/support/codec_test_env.h"
#include "tests/support/standin_host.h"

namespace {

constexpr char kFileInFolder[] = "codec-tables.bin";

// The wide text of a narrow one in the ANSI code page.
std::u16string FromAnsi(const std::string& text) {
    wchar_t buffer[MAX_PATH] = {};
    const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), int(text.size()), buffer, MAX_PATH);
    return FromWide(buffer, units > 0 ? size_t(units) : 0);
}

// The volume and the file number the file system gives a folder; all zero when it does not open.
struct FolderIdentity {
    DWORD volume = 0, high = 0, low = 0;
    bool operator==(const FolderIdentity& o) const { return volume == o.volume && high == o.high && low == o.low; }
    bool operator!=(const FolderIdentity& o) const { return !(*this == o); }
};

FolderIdentity IdentityOf(const std::u16string& folder) {
    const HANDLE opened = CreateFileW(Wide(folder), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const win32::UniqueKernelHandle handle(opened != INVALID_HANDLE_VALUE ? opened : nullptr);
    BY_HANDLE_FILE_INFORMATION info{};
    if (!handle || !GetFileInformationByHandle(handle.get(), &info)) return {};
    return {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
}

constexpr UINT kAnyCodePage = 0;
constexpr UINT kNoCodePage = ~0u;

struct FolderCase {
    const char* name;
    std::vector<std::u16string> folders;  // made one inside the other in a scratch folder
    UINT heldBy;  // the ANSI code page whose characters name the folder (kAnyCodePage: plain ASCII)
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

class CodecFolderText : public testing::TestWithParam<FolderCase> {
protected:
    // The texts the stand-in received: RAOpenCodec2's folder, and whether it opened its file.
    struct Received {
        std::string folder;
        std::string accessPath;
        bool fileOpened = false;
    };

    Received OpenStreamFrom(const std::u16string& folder) {
        const std::u16string codec = folder + u"COOK.dll";
        testenv::CopyBuiltLibrary(u"audio_standin_full.dll", codec);
        const HANDLE file = CreateFileW(Wide(folder + u"codec-tables.bin"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
        EXPECT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
        root_.SetFolder(kRealNetworksCodecsKey, folder);

        // The test's own load keeps the settings alive until the decoder has loaded the library.
        audiostandin::Log log{};
        audiostandin::Settings settings = audiostandin::DefaultSettings();
        settings.log = &log;
        settings.fileInFolder = kFileInFolder;
        const win32::UniqueLibrary ownLoad(LoadLibraryW(Wide(codec)));
        EXPECT_TRUE(ownLoad);
        using ConfigureFn = void(RM_STDCALL*)(const audiostandin::Settings*);
        const auto configure =
            reinterpret_cast<ConfigureFn>(reinterpret_cast<void*>(GetProcAddress(ownLoad.get(), "StandinConfigure")));
        EXPECT_NE(configure, nullptr);
        if (configure != nullptr) configure(&settings);

        AudioHeaderFields fields;
        const std::vector<uint8_t> header = BuildAudioHeader(fields);
        const CodecConfig config = ConfigOf(header);
        const StreamFormat format = AudioFormat(fourcc::COOK, 8000, 1);
        Received received;
        {
            const Handle handle(CreateDecoder(&format, &config));
            EXPECT_NE(handle, nullptr);
            for (uint32_t i = 0; i < log.count; ++i) {
                const audiostandin::Call& call = log.calls[i];
                const std::string text(reinterpret_cast<const char*>(call.record));
                if (call.operation == audiostandin::kOpenCodec2) {
                    received.folder = text;
                    received.fileOpened = call.folderFileOpened != 0;
                } else if (call.operation == audiostandin::kSetDLLAccessPath) {
                    received.accessPath = text;
                }
            }
        }
        return received;
    }

    // The case's folders, one inside the other; the innermost last.
    std::vector<std::unique_ptr<testenv::ScopedFolder>> MakeFolders(const FolderCase& c) {
        std::vector<std::unique_ptr<testenv::ScopedFolder>> made;
        std::u16string path = scratch_.Path();
        for (const std::u16string& name : c.folders) {
            path += name + u"\\";
            made.push_back(std::make_unique<testenv::ScopedFolder>(path));
        }
        return made;
    }

    testenv::PrivateClassesRoot root_;
    testenv::TempFolder scratch_;
};

TEST_P(CodecFolderText, NamesTheFolderTheLibraryWasLoadedFrom) {
    const FolderCase& c = GetParam();
    const std::vector<std::unique_ptr<testenv::ScopedFolder>> made = MakeFolders(c);
    const testenv::ScopedFolder& folder = *made.back();
    const bool held = c.heldBy == kAnyCodePage || c.heldBy == GetACP();

    const Received received = OpenStreamFrom(folder.Path());
    EXPECT_EQ(received.accessPath, "DT_Codecs=" + received.folder);
    const std::u16string text = FromAnsi(received.folder);
    if (held) {
        EXPECT_EQ(text, folder.Path()) << "a folder the code page holds is named as it is";
    } else {
        EXPECT_NE(text, folder.Path());
        EXPECT_TRUE(std::all_of(received.folder.begin(), received.folder.end(),
                                [](char unit) { return uint8_t(unit) >= 0x20 && uint8_t(unit) < 0x80; }))
            << "the short form is plain ASCII: " << received.folder;
    }
    ASSERT_EQ(text.empty() ? u'\0' : text.back(), u'\\');
    EXPECT_NE(IdentityOf(folder.Path()), FolderIdentity{});
    EXPECT_EQ(IdentityOf(text), IdentityOf(folder.Path())) << "the text names another folder: " << received.folder;
    EXPECT_TRUE(received.fileOpened) << "the codec cannot open files from the folder text it is given";
}

// A short form that just fills the buffer is cut as the loader cuts names: capacity - 1
// characters and the terminator, the capacity as the length; one more unit holds it whole.
// Nothing is written past the buffer. (A name the code page holds is the loader's own text.)
class CodecShortFormText : public CodecFolderText {};

TEST_P(CodecShortFormText, IsCutToTheBufferItIsGiven) {
    const std::vector<std::unique_ptr<testenv::ScopedFolder>> made = MakeFolders(GetParam());
    const std::u16string codec = made.back()->Path() + u"COOK.dll";
    testenv::CopyBuiltLibrary(u"audio_standin_full.dll", codec);
    const win32::UniqueLibrary library(LoadLibraryW(Wide(codec)));
    ASSERT_TRUE(library);
    const auto module = reinterpret_cast<platform::Module>(library.get());
    char whole[1024] = {};
    const uint32_t length = platform::ModuleFileNameAnsi(module, whole, sizeof whole);
    ASSERT_GT(length, 0u);
    ASSERT_LT(length, sizeof whole);
    for (const uint32_t capacity : {length, length + 1}) {
        SCOPED_TRACE(::testing::Message() << "capacity " << capacity << " for " << whole);
        std::string buffer(capacity + 1, '#');
        const uint32_t got = platform::ModuleFileNameAnsi(module, &buffer[0], capacity);
        const bool cut = capacity == length;
        EXPECT_EQ(got, cut ? capacity : length);
        EXPECT_EQ(buffer.substr(0, capacity - 1), std::string(whole, capacity - 1));
        EXPECT_EQ(buffer[capacity - 1], cut ? '\0' : whole[capacity - 1]);
        EXPECT_EQ(buffer[capacity], '#') << "written past the buffer";
    }
}

std::vector<FolderCase> FolderCases() {
    std::vector<FolderCase> cases = {
        {"Ascii", {u"codecs"}, kAnyCodePage},
        {"Cyrillic", {u"\u043a\u043e\u0434\u0435\u043a\u0438"}, 1251},
        {"Japanese", {u"\u30b3\u30fc\u30c7\u30c3\u30af"}, 932},
        {"LatinParentCyrillicChild", {u"m\u00e9dias", u"\u043a\u043e\u0434\u0435\u043a\u0438"}, kNoCodePage},
        // Letters another code page would only approximate (L for U+0141, z for U+017A): the
        // approximation names a folder that is not there.
        {"BestFitLetters", {u"\u0141\u00f3d\u017a"}, 1250},
    };
    // Letters of the Western code page are held as they are, byte for byte.
    if (GetACP() == 1252) cases.push_back({"Latin1", {u"m\u00e9dias-\u00e0-\u00fc"}, 1252});
    return cases;
}

// The folders this system's code page cannot hold.
std::vector<FolderCase> ShortFormCases() {
    std::vector<FolderCase> cases;
    for (const FolderCase& c : FolderCases()) {
        if (c.heldBy != kAnyCodePage && c.heldBy != GetACP()) cases.push_back(c);
    }
    return cases;
}

std::string CaseName(const testing::TestParamInfo<FolderCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Folders, CodecFolderText, testing::ValuesIn(FolderCases()), CaseName);
INSTANTIATE_TEST_SUITE_P(Folders, CodecShortFormText, testing::ValuesIn(ShortFormCases()), CaseName);

}  // namespace
