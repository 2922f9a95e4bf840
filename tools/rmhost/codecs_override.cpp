#include "tools/rmhost/codecs_override.h"

#include "codeclib/codec_library_search.h"
#include "tools/rmhost/host_error.h"

namespace rmhost {
namespace {

const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

void SetDefaultValue(const char16_t* keyPath, const std::wstring& folder) {
    HKEY key = nullptr;
    LONG status = RegCreateKeyExW(HKEY_CLASSES_ROOT, Wide(keyPath), 0, nullptr, REG_OPTION_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &key, nullptr);
    if (status == ERROR_SUCCESS) {
        status = RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                                DWORD((folder.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    if (status != ERROR_SUCCESS) throw HostError("--codecs: cannot set the private folder value (status " +
                                                 std::to_string(status) + ")");
}

}  // namespace

CodecsFolderOverride::CodecsFolderOverride(const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(folder, error);
    if (error || !std::filesystem::is_directory(full, error)) {
        throw HostError("--codecs: " + folder.u8string() + " is not a folder");
    }
    folder_ = full.wstring();
    if (folder_.empty() || (folder_.back() != L'\\' && folder_.back() != L'/')) folder_.push_back(L'\\');

    privatePath_ = L"Software\\rmvbdec-rmhost-" + std::to_wstring(GetCurrentProcessId());
    const LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, privatePath_.c_str(), 0, nullptr, REG_OPTION_VOLATILE,
                                        KEY_ALL_ACCESS, nullptr, &privateKey_, nullptr);
    if (status != ERROR_SUCCESS) {
        throw HostError("--codecs: cannot create a private registry key (status " + std::to_string(status) + ")");
    }
    const LONG mapped = RegOverridePredefKey(HKEY_CLASSES_ROOT, privateKey_);
    if (mapped != ERROR_SUCCESS) {
        RegCloseKey(privateKey_);
        RegDeleteTreeW(HKEY_CURRENT_USER, privatePath_.c_str());
        throw HostError("--codecs: cannot map HKEY_CLASSES_ROOT for this process (status " + std::to_string(mapped) +
                        ")");
    }
    try {
        SetDefaultValue(kRealNetworksCodecsKey, folder_);
        SetDefaultValue(kHelixCodecsKey, folder_);
    } catch (...) {
        RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
        RegCloseKey(privateKey_);
        RegDeleteTreeW(HKEY_CURRENT_USER, privatePath_.c_str());
        throw;
    }
}

CodecsFolderOverride::~CodecsFolderOverride() {
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    RegCloseKey(privateKey_);
    RegDeleteTreeW(HKEY_CURRENT_USER, privatePath_.c_str());
}

}  // namespace rmhost
