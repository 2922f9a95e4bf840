// SPDX-License-Identifier: LGPL-2.1-or-later
// The few platform services the plug-in needs: the library loader, the registry, the Windows
// directory and one lock. The shipped DLL and the Wine tests link the Win32 implementation
// (platform_win32.cpp); the Linux sanitizer and fuzz builds link a simulation kept with the tests.
// Nothing else in the tree looks at the platform directly.
#pragma once

#include <cstdint>

namespace platform {

struct ModuleObject;
struct RegistryKeyObject;
using Module = ModuleObject*;            // a loaded library (HMODULE)
using RegistryKey = RegistryKeyObject*;  // an open registry key (HKEY)

// Loads a library by a full path. Its own imports are looked for in its folder, the
// application folder and the system folders (never the current directory or PATH).
Module LoadLibraryFullPath(const char16_t* path);
// Loads a library by a bare file name from the application folder and the system folders only.
Module LoadLibraryBareName(const char16_t* name);
void UnloadModule(Module module);
// The named export, or null.
void* FindExport(Module module, const char* name);
// The module's full file name as narrow text (NUL-terminated, cut to capacity); its length,
// 0 on failure, capacity when it was cut.
uint32_t ModuleFileNameNarrow(Module module, char* buffer, uint32_t capacity);
// The same for a reader that needs a name it can open files by: where the ANSI code page holds
// every character of the name, exactly ModuleFileNameNarrow's text; otherwise the name's short
// (8.3) form, plain ASCII, where the volume keeps short names; otherwise ModuleFileNameNarrow's
// text (with '?' for the characters the code page lacks).
uint32_t ModuleFileNameAnsi(Module module, char* buffer, uint32_t capacity);

constexpr uint32_t kRegSz = 1;
constexpr uint32_t kRegExpandSz = 2;
constexpr int32_t kErrorInvalidData = 13;

// Opens a key under HKEY_CLASSES_ROOT for reading; 0 on success.
int32_t OpenClassesRootKey(const char16_t* path, RegistryKey* key);
// Reads the key's default value: type, data and its byte size (capacity in, size out); 0 on
// success, the registry's error code otherwise.
int32_t QueryDefaultValue(RegistryKey key, uint32_t* type, void* data, uint32_t* byteSize);
void CloseKey(RegistryKey key);

// GetWindowsDirectoryW: the length written, 0 on failure, above capacity when it did not fit.
uint32_t WindowsDirectory(char16_t* buffer, uint32_t capacity);

// True when the process runs under WOW64 (a 32-bit process on 64-bit Windows); then `length` is
// the length of the 32-bit programs' common files folder that the system records, written to
// buffer with its terminator, or 0 when it cannot be had. Elsewhere false and `length` 0.
bool Wow64CommonFiles(char16_t* buffer, uint32_t capacity, uint32_t& length);

// A lock that holds no kernel object and needs no destruction (a slim reader/writer lock), so a
// process can load and unload the plug-in as often as it likes. All zero is the unlocked state.
struct LockWord {
    void* state;
};
void AcquireLock(LockWord& lock);
void ReleaseLock(LockWord& lock);

class ScopedLock {
public:
    explicit ScopedLock(LockWord& lock) : lock_(lock) { AcquireLock(lock_); }
    ~ScopedLock() { ReleaseLock(lock_); }
    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    LockWord& lock_;
};

}  // namespace platform
