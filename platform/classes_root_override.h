// SPDX-License-Identifier: LGPL-2.1-or-later
// Maps HKEY_CLASSES_ROOT of this process to a private key for the object's lifetime, so that
// the plug-in's codec folder values can be set without touching the user's registry: rmhost's
// --codecs and the Wine tests both use it. The private key lives under HKEY_CURRENT_USER and is
// removed with the mapping, whatever step of the set-up failed.
#pragma once

#include <windows.h>

#include <string>

#include "platform/win32_handles.h"

class ClassesRootOverride {
public:
    // volatileKey: the key does not outlive the session, even if the process dies.
    ClassesRootOverride(const std::wstring& privatePath, bool volatileKey);
    ~ClassesRootOverride();
    ClassesRootOverride(const ClassesRootOverride&) = delete;
    ClassesRootOverride& operator=(const ClassesRootOverride&) = delete;

    // ERROR_SUCCESS when the mapping is in place; else the status of the step that failed.
    LONG Status() const { return status_; }

    // Sets the default value of a key under the private root (the key is made as needed).
    LONG SetDefaultValue(const wchar_t* keyPath, DWORD type, const void* data, DWORD byteSize) const;
    LONG SetDefaultString(const wchar_t* keyPath, const std::wstring& text) const;
    // Removes a key under the private root with everything below it.
    LONG RemoveKey(const wchar_t* keyPath) const;

private:
    std::wstring privatePath_;
    bool volatile_;
    win32::UniqueKey key_;
    bool mapped_ = false;
    LONG status_ = ERROR_SUCCESS;
};
