// SPDX-License-Identifier: LGPL-2.1-or-later
// Every shipped file carries a version resource with the project's version, read back the way
// Explorer and installers read it.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Reads the version resource out of each listed binary and checks it against the build's version
// macros. The table below feeds a parameterised test, so each row runs and fails as a test of its
// own. The test loads the whole resource into a byte buffer, then queries that buffer twice over:
// first the binary fixed block, then the strings, through StringValue. The buffer must outlive the
// queries, because they return pointers into it.
struct ShippedFile {
    const wchar_t* path;          // from the tests' folder (build/bin)
    const wchar_t* originalName;  // the name the file was built under
    const wchar_t* description;   // a part of its description
    const wchar_t* licence;       // a part of its licence text
    DWORD fileType;
};

// The codec rows exist only in builds that define RMVB_OPEN_CODECS; otherwise just the plug-in and
// the host are checked.
const ShippedFile kShipped[] = {
    {L"rmvbdec.dll", L"rmvbdec.dll", L"decoder plug-in", L"LGPL-2.1-or-later", VFT_DLL},
    {L"rmhost.exe", L"rmhost.exe", L"host", L"LGPL-2.1-or-later", VFT_APP},
#ifdef RMVB_OPEN_CODECS
    {L"..\\codecs\\drvc.dll", L"drvc.dll", L"RealVideo", L"libavcodec", VFT_DLL},
    // Copies of drvc.dll under the names the plug-in asks for.
    {L"..\\codecs\\drv2.dll", L"drvc.dll", L"RealVideo", L"libavcodec", VFT_DLL},
    {L"..\\codecs\\drvi.dll", L"drvc.dll", L"RealVideo", L"libavcodec", VFT_DLL},
    {L"..\\codecs\\14_4.dll", L"14_4.dll", L"RealAudio 14_4", L"libavcodec", VFT_DLL},
    {L"..\\codecs\\28_8.dll", L"28_8.dll", L"RealAudio 28_8", L"libavcodec", VFT_DLL},
    {L"..\\codecs\\ATRC.dll", L"ATRC.dll", L"RealAudio ATRC", L"libavcodec", VFT_DLL},
    {L"..\\codecs\\COOK.dll", L"COOK.dll", L"RealAudio COOK", L"libavcodec", VFT_DLL},
    {L"..\\codecs\\DNET.dll", L"DNET.dll", L"RealAudio DNET", L"libavcodec", VFT_DLL},
    {L"..\\codecs\\SIPR.dll", L"SIPR.dll", L"RealAudio SIPR", L"libavcodec", VFT_DLL},
    {L"..\\codecs\\RAAC.dll", L"RAAC.dll", L"RealAudio RAAC", L"libavcodec", VFT_DLL},
#endif
};

// Widens char by char with no code page conversion, so it is right only for ASCII text such as a
// dotted version number.
std::wstring Widen(const char* text) {
    return std::wstring(text, text + std::char_traits<char>::length(text));
}

// The string value NAME of the resource's US English, UTF-16 table (the one it declares).
std::wstring StringValue(const std::vector<unsigned char>& info, const wchar_t* name) {
    std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
    void* value = nullptr;
    UINT length = 0;
    // A failed query and an empty value both give a marker text, so the caller's comparison fails
    // with something readable instead of reading through a null pointer.
    if (!VerQueryValueW(info.data(), query.c_str(), &value, &length) || value == nullptr || length == 0) {
        return L"<missing>";
    }
    // Copies up to the terminating null, so the result no longer depends on the buffer.
    return std::wstring(static_cast<const wchar_t*>(value));
}

class VersionInfoTest : public ::testing::TestWithParam<ShippedFile> {};

TEST_P(VersionInfoTest, CarriesTheProjectVersion) {
    const ShippedFile& file = GetParam();
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(file.path, &ignored);
    // Fatal, since without a size there is no buffer to query.
    ASSERT_NE(size, 0u) << "no version resource, error " << GetLastError();
    std::vector<unsigned char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(file.path, 0, size, info.data()));

    void* fixedValue = nullptr;
    UINT fixedLength = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", &fixedValue, &fixedLength));
    // The length is checked before the cast below is read through.
    ASSERT_EQ(fixedLength, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(fixedValue);
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    // Major sits in the high word and minor in the low word: 1.2 gives 0x00010002.
    const DWORD versionMs = (RMVB_VERSION_MAJOR << 16) | RMVB_VERSION_MINOR;
    // Patch takes the high word and the fourth number must be zero: patch 3 gives 0x00030000.
    const DWORD versionLs = static_cast<DWORD>(RMVB_VERSION_PATCH) << 16;
    EXPECT_EQ(fixed->dwFileVersionMS, versionMs);
    EXPECT_EQ(fixed->dwFileVersionLS, versionLs);
    EXPECT_EQ(fixed->dwProductVersionMS, versionMs);
    EXPECT_EQ(fixed->dwProductVersionLS, versionLs);
    EXPECT_EQ(fixed->dwFileType, file.fileType);

    const std::wstring version = Widen(RMVB_VERSION);
    EXPECT_EQ(StringValue(info, L"FileVersion"), version);
    EXPECT_EQ(StringValue(info, L"ProductVersion"), version);
    EXPECT_EQ(StringValue(info, L"ProductName"), L"rmvbdec");
    EXPECT_EQ(StringValue(info, L"OriginalFilename"), file.originalName);
    // Only a part has to match, so the rest of the wording may change freely.
    EXPECT_NE(StringValue(info, L"FileDescription").find(file.description), std::wstring::npos)
        << "FileDescription";
    EXPECT_NE(StringValue(info, L"LegalCopyright").find(file.licence), std::wstring::npos) << "LegalCopyright";
}

INSTANTIATE_TEST_SUITE_P(Shipped, VersionInfoTest, ::testing::ValuesIn(kShipped));

}  // namespace
