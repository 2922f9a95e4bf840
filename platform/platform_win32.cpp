// SPDX-License-Identifier: LGPL-2.1-or-later
// Win32 implementation of the platform layer: linked into the shipped DLL and the Wine tests.
#include <windows.h>

#include "codeclib/load_plan.h"
#include "codeclib/platform.h"
#include "common/unique_handle.h"
#include "platform/win32_text.h"
static_assert(sizeof(SRWLOCK) == sizeof(platform::LockWord), "a lock word holds an SRWLOCK");

namespace platform {
namespace {

HMODULE Native(Module module) { return reinterpret_cast<HMODULE>(module); }
HKEY Native(RegistryKey key) { return reinterpret_cast<HKEY>(key); }
PSRWLOCK Native(LockWord& lock) { return reinterpret_cast<PSRWLOCK>(&lock); }

// The LOAD_LIBRARY_SEARCH_* flags are understood where AddDllDirectory exists; older loaders
// reject them. Asked on every load: it costs two lookups and keeps no state in the DLL.
bool SearchFlagsSupported() {
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    return kernel != nullptr && GetProcAddress(kernel, "AddDllDirectory") != nullptr;
}

constexpr DWORD kPathUnits = MAX_PATH;

// The bare name in the running program's folder or in the system folder; false when the
// folder cannot be had or the whole path would not fit.
bool InKnownFolder(LoadFolder folder, const char16_t* name, char16_t (&path)[kPathUnits]) {
    wchar_t* const units = reinterpret_cast<wchar_t*>(path);
    const DWORD reported = folder == LoadFolder::ApplicationFolder ? GetModuleFileNameW(nullptr, units, kPathUnits)
                                                                   : GetSystemDirectoryW(units, kPathUnits);
    return CompleteKnownFolderPath(folder, reported, name, path, kPathUnits);
}

Module Load(const char16_t* text, bool bareName) {
    if (text == nullptr) return nullptr;
    const LoadPlan plan = PlanLibraryLoad(bareName, SearchFlagsSupported());
    for (uint32_t i = 0; i < plan.count; ++i) {
        const LoadAttempt& attempt = plan.attempts[i];
        char16_t path[kPathUnits];
        const char16_t* name = text;
        if (attempt.folder != LoadFolder::AsGiven) {
            if (!InKnownFolder(attempt.folder, text, path)) continue;
            name = path;
        }
        if (HMODULE module = LoadLibraryExW(Wide(name), nullptr, attempt.flags)) return reinterpret_cast<Module>(module);
    }
    return nullptr;
}

}  // namespace

Module LoadLibraryFullPath(const char16_t* path) { return Load(path, false); }

Module LoadLibraryBareName(const char16_t* name) { return Load(name, true); }

void UnloadModule(Module module) { FreeLibrary(Native(module)); }

void* FindExport(Module module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(Native(module), name));
}

uint32_t ModuleFileNameNarrow(Module module, char* buffer, uint32_t capacity) {
    return GetModuleFileNameA(Native(module), buffer, capacity);
}

namespace {

// The units of `wide` in the ANSI code page, when every one of them is held there exactly; else -1.
int ExactAnsiLength(const wchar_t* wide, int length) {
    BOOL usedDefault = FALSE;
    const int bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wide, length, nullptr, 0, nullptr, &usedDefault);
    return bytes > 0 && !usedDefault ? bytes : -1;
}

}  // namespace

uint32_t ModuleFileNameAnsi(Module module, char* buffer, uint32_t capacity) {
    if (buffer == nullptr || capacity == 0) return 0;
    constexpr DWORD kWideUnits = 1024;
    wchar_t wide[kWideUnits];
    const DWORD length = GetModuleFileNameW(Native(module), wide, kWideUnits);
    if (length == 0 || length >= kWideUnits || ExactAnsiLength(wide, int(length)) >= 0) {
        return ModuleFileNameNarrow(module, buffer, capacity);
    }
    wchar_t shortName[kWideUnits];
    const DWORD shortLength = GetShortPathNameW(wide, shortName, kWideUnits);
    const int bytes = shortLength != 0 && shortLength < kWideUnits ? ExactAnsiLength(shortName, int(shortLength)) : -1;
    if (bytes < 0) return ModuleFileNameNarrow(module, buffer, capacity);
    // Cut as GetModuleFileNameA cuts: capacity - 1 characters, terminated, and the capacity as
    // the length.
    if (uint32_t(bytes) >= capacity) {
        char whole[4 * kWideUnits];
        WideCharToMultiByte(CP_ACP, 0, shortName, int(shortLength), whole, int(sizeof whole), nullptr, nullptr);
        for (uint32_t i = 0; i + 1 < capacity; ++i) buffer[i] = whole[i];
        buffer[capacity - 1] = 0;
        return capacity;
    }
    WideCharToMultiByte(CP_ACP, 0, shortName, int(shortLength), buffer, int(capacity), nullptr, nullptr);
    buffer[bytes] = 0;
    return uint32_t(bytes);
}

int32_t OpenClassesRootKey(const char16_t* path, RegistryKey* key) {
    HKEY opened = nullptr;
    const LONG status = RegOpenKeyExW(HKEY_CLASSES_ROOT, Wide(path), 0, KEY_READ, &opened);
    *key = status == ERROR_SUCCESS ? reinterpret_cast<RegistryKey>(opened) : nullptr;
    return status;
}

int32_t QueryDefaultValue(RegistryKey key, uint32_t* type, void* data, uint32_t* byteSize) {
    DWORD valueType = 0;
    DWORD size = *byteSize;
    const LONG status = RegQueryValueExW(Native(key), nullptr, nullptr, &valueType, static_cast<BYTE*>(data), &size);
    *type = valueType;
    *byteSize = size;
    return status;
}

void CloseKey(RegistryKey key) { RegCloseKey(Native(key)); }

uint32_t WindowsDirectory(char16_t* buffer, uint32_t capacity) {
    return GetWindowsDirectoryW(reinterpret_cast<wchar_t*>(buffer), capacity);
}

namespace {

struct OpenKeyTraits {
    using Handle = HKEY;
    static Handle Empty() { return nullptr; }
    static void Close(HKEY key) { RegCloseKey(key); }
};
using UniqueOpenKey = UniqueHandle<OpenKeyTraits>;

// IsWow64Process where kernel32 has it (looked up: loaders before it lack it and are not WOW64).
bool RunsUnderWow64() {
    using IsWow64ProcessFn = BOOL(WINAPI*)(HANDLE, PBOOL);
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    const auto query = kernel != nullptr ? reinterpret_cast<IsWow64ProcessFn>(
                                               reinterpret_cast<void*>(GetProcAddress(kernel, "IsWow64Process")))
                                         : nullptr;
    BOOL wow64 = FALSE;
    return query != nullptr && query(GetCurrentProcess(), &wow64) && wow64;
}

}  // namespace

bool Wow64CommonFiles(char16_t* buffer, uint32_t capacity, uint32_t& length) {
    length = 0;
    if (!RunsUnderWow64()) return false;
    // The value the shell's known folder for the 32-bit common files is made from.
    UniqueOpenKey key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", 0,
                      KEY_QUERY_VALUE | KEY_WOW64_64KEY, key.put()) != ERROR_SUCCESS) {
        return true;
    }
    DWORD type = 0;
    DWORD bytes = capacity * sizeof(char16_t);
    if (RegQueryValueExW(key.get(), L"CommonFilesDir (x86)", nullptr, &type, reinterpret_cast<BYTE*>(buffer), &bytes) !=
            ERROR_SUCCESS ||
        type != REG_SZ || bytes < 2 * sizeof(char16_t) || bytes % sizeof(char16_t) != 0 ||
        buffer[bytes / sizeof(char16_t) - 1] != 0) {
        return true;
    }
    length = bytes / sizeof(char16_t) - 1;
    while (length > 0 && buffer[length - 1] == 0) --length;  // a value stored with extra terminators
    return true;
}

void AcquireLock(LockWord& lock) { AcquireSRWLockExclusive(Native(lock)); }

void ReleaseLock(LockWord& lock) { ReleaseSRWLockExclusive(Native(lock)); }

}  // namespace platform
