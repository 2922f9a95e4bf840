#include <windows.h>

#include <stdexcept>
#include <string>

#include "tests/support/codec_test_env.h"

namespace testenv {
namespace {

const wchar_t* W(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }
const wchar_t* W(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

std::u16string U(const wchar_t* text, size_t length) {
    return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}

std::u16string Number(unsigned long value) {
    std::u16string text;
    do {
        text.insert(text.begin(), char16_t(u'0' + value % 10));
        value /= 10;
    } while (value != 0);
    return text;
}

void Check(bool ok, const char* what) {
    if (!ok) throw std::runtime_error(std::string(what) + " failed, error " + std::to_string(GetLastError()));
}

void CheckStatus(LONG status, const char* what) {
    if (status != ERROR_SUCCESS) throw std::runtime_error(std::string(what) + " failed, status " + std::to_string(status));
}

}  // namespace

PrivateClassesRoot::PrivateClassesRoot() {
    static unsigned long counter = 0;
    privatePath_ = u"Software\\rmvbdec-tests\\" + Number(GetCurrentProcessId()) + u"-" + Number(++counter);
    HKEY key = nullptr;
    CheckStatus(RegCreateKeyExW(HKEY_CURRENT_USER, W(privatePath_), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                "RegCreateKeyExW");
    privateKey_ = key;
    CheckStatus(RegOverridePredefKey(HKEY_CLASSES_ROOT, key), "RegOverridePredefKey");
}

PrivateClassesRoot::~PrivateClassesRoot() {
    RegOverridePredefKey(HKEY_CLASSES_ROOT, nullptr);
    RegCloseKey(static_cast<HKEY>(privateKey_));
    RegDeleteTreeW(HKEY_CURRENT_USER, W(privatePath_));
}

void PrivateClassesRoot::SetRawValue(const char16_t* keyPath, uint32_t type, const void* data, uint32_t byteSize) {
    HKEY key = nullptr;
    CheckStatus(RegCreateKeyExW(HKEY_CLASSES_ROOT, W(keyPath), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                "RegCreateKeyExW");
    const LONG status = RegSetValueExW(key, nullptr, 0, type, static_cast<const BYTE*>(data), byteSize);
    RegCloseKey(key);
    CheckStatus(status, "RegSetValueExW");
}

void PrivateClassesRoot::SetFolder(const char16_t* keyPath, const std::u16string& folder) {
    SetRawValue(keyPath, REG_SZ, folder.c_str(), uint32_t((folder.size() + 1) * sizeof(char16_t)));
}

void PrivateClassesRoot::RemoveKey(const char16_t* keyPath) { RegDeleteTreeW(HKEY_CLASSES_ROOT, W(keyPath)); }

TempFolder::TempFolder() {
    static unsigned long counter = 0;
    wchar_t temp[MAX_PATH] = {};
    const DWORD length = GetTempPathW(MAX_PATH, temp);
    Check(length != 0 && length < MAX_PATH, "GetTempPathW");
    path_ = U(temp, length) + u"rmvbdec-" + Number(GetCurrentProcessId()) + u"-" + Number(++counter) + u"\\";
    Check(CreateDirectoryW(W(path_), nullptr) != 0, "CreateDirectoryW");
}

TempFolder::~TempFolder() {
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW(W(path_ + u"*"), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::u16string name = U(found.cFileName, wcslen(found.cFileName));
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW(W(path_ + name));
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(W(path_));
}

std::u16string TempFolder::Place(const char16_t* fileName, const char16_t* builtName) const {
    const std::u16string destination = path_ + fileName;
    CopyBuiltLibrary(builtName, destination);
    return destination;
}

std::u16string ExeFolder() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::u16string exe = U(path, length);
    return exe.substr(0, exe.find_last_of(u"\\/") + 1);
}

void CopyBuiltLibrary(const char16_t* builtName, const std::u16string& destinationPath) {
    Check(CopyFileW(W(ExeFolder() + builtName), W(destinationPath), FALSE) != 0, "CopyFileW");
}

std::u16string ModulePath(platform::Module module) {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(static_cast<HMODULE>(module), path, MAX_PATH);
    return U(path, length);
}

platform::Module LoadedModule(const std::u16string& nameOrPath) { return GetModuleHandleW(W(nameOrPath)); }

bool IsLoaded(const std::u16string& nameOrPath) { return LoadedModule(nameOrPath) != nullptr; }

}  // namespace testenv
