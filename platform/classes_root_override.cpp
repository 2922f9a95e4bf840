// SPDX-License-Identifier: LGPL-2.1-or-later
#include "platform/classes_root_override.h"

// Redirects HKEY_CLASSES_ROOT to a private key that is created, or opened if it already exists.
// The other methods go through HKEY_CLASSES_ROOT itself, so they need Status() to be
// ERROR_SUCCESS: without the mapping they act on the ordinary classes root.
ClassesRootOverride::ClassesRootOverride(const std::wstring& privatePath, bool volatileKey)
    : privatePath_(privatePath), volatile_(volatileKey) {
    status_ = RegCreateKeyExW(HKEY_CURRENT_USER, privatePath_.c_str(), 0, nullptr,
                              volatile_ ? REG_OPTION_VOLATILE : REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                              key_.put(), nullptr);
    if (status_ != ERROR_SUCCESS) return;
    status_ = RegOverridePredefKey(HKEY_CLASSES_ROOT, key_.get());
    mapped_ = status_ == ERROR_SUCCESS;
}

ClassesRootOverride::~ClassesRootOverride() {
    // Windows cannot restore an earlier mapping: HKEY_CLASSES_ROOT goes back to the default one.
    if (mapped_) RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    // The key is also held when only the mapping step failed, so it is deleted then too.
    if (key_) {
        key_.reset();
        RegDeleteTreeW(HKEY_CURRENT_USER, privatePath_.c_str());
    }
}

LONG ClassesRootOverride::SetDefaultValue(const wchar_t* keyPath, DWORD type, const void* data, DWORD byteSize) const {
    win32::UniqueKey key;
    // Volatility must match the root's, as Windows refuses a non-volatile key beneath a volatile
    // one.
    LONG status = RegCreateKeyExW(HKEY_CLASSES_ROOT, keyPath, 0, nullptr,
                                  volatile_ ? REG_OPTION_VOLATILE : REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                                  key.put(), nullptr);
    if (status == ERROR_SUCCESS) status = RegSetValueExW(key.get(), nullptr, 0, type, static_cast<const BYTE*>(data), byteSize);
    return status;
}

LONG ClassesRootOverride::SetDefaultString(const wchar_t* keyPath, const std::wstring& text) const {
    // The byte count includes the terminator REG_SZ data needs: "abc" gives (3 + 1) * 2 = 8.
    return SetDefaultValue(keyPath, REG_SZ, text.c_str(), DWORD((text.size() + 1) * sizeof(wchar_t)));
}

LONG ClassesRootOverride::RemoveKey(const wchar_t* keyPath) const { return RegDeleteTreeW(HKEY_CLASSES_ROOT, keyPath); }
