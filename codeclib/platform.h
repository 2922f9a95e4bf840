// The few platform services the plug-in needs: the library loader, the registry and the
// Windows directory. One implementation per platform; nothing else in the tree looks at the
// platform directly.
#pragma once

#include <cstdint>

namespace platform {

using Module = void*;       // a loaded library (HMODULE)
using RegistryKey = void*;  // an open registry key (HKEY)

// Loads a library by a full path (the loader's own rules for a path).
Module LoadLibraryFullPath(const char16_t* path);
// Loads a library by a bare file name from the application's folder and the system folders
// only: never from the current directory or PATH.
Module LoadLibraryBareName(const char16_t* name);
void UnloadModule(Module module);
// The named export, or null.
void* FindExport(Module module, const char* name);
// The module's full file name as narrow text (NUL-terminated, cut to capacity); its length,
// 0 on failure.
uint32_t ModuleFileNameNarrow(Module module, char* buffer, uint32_t capacity);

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

}  // namespace platform
