// Win32 implementation of the platform layer.
#include <windows.h>

#include "codeclib/platform.h"

// Forwards the platform calls to Win32, passing status codes and lengths back as the system gives
// them. UTF-16 text is handed over by reinterpreting its pointer, which this size check makes
// possible. The one choice made here is how a bare library name is loaded, and it rests on a probe
// of kernel32.
static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 text is passed to the W functions as is");

namespace platform {
namespace {

const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }

// LOAD_LIBRARY_SEARCH_DEFAULT_DIRS is understood where AddDllDirectory exists (Windows 8, or
// Windows 7 with KB2533623); older loaders reject the flag.
bool SafeSearchSupported() {
    // The probe runs on the first call only; the static keeps its answer for later loads.
    static const bool supported = [] {
        // GetModuleHandleW adds no reference, so there is nothing to free.
        HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
        return kernel != nullptr && GetProcAddress(kernel, "AddDllDirectory") != nullptr;
    }();
    return supported;
}

}  // namespace

Module LoadLibraryFullPath(const char16_t* path) { return LoadLibraryW(Wide(path)); }

Module LoadLibraryBareName(const char16_t* name) {
    if (SafeSearchSupported()) return LoadLibraryExW(Wide(name), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    return LoadLibraryW(Wide(name));
}

void UnloadModule(Module module) { FreeLibrary(static_cast<HMODULE>(module)); }

void* FindExport(Module module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

uint32_t ModuleFileNameNarrow(Module module, char* buffer, uint32_t capacity) {
    return GetModuleFileNameA(static_cast<HMODULE>(module), buffer, capacity);
}

int32_t OpenClassesRootKey(const char16_t* path, RegistryKey* key) {
    HKEY opened = nullptr;
    const LONG status = RegOpenKeyExW(HKEY_CLASSES_ROOT, Wide(path), 0, KEY_READ, &opened);
    *key = status == ERROR_SUCCESS ? opened : nullptr;
    return status;
}

int32_t QueryDefaultValue(RegistryKey key, uint32_t* type, void* data, uint32_t* byteSize) {
    DWORD valueType = 0;
    DWORD size = *byteSize;
    // The null value name selects the key's default value. When data is too small the status is
    // ERROR_MORE_DATA and size becomes the bytes needed, so size is copied out on failure too.
    const LONG status =
        RegQueryValueExW(static_cast<HKEY>(key), nullptr, nullptr, &valueType, static_cast<BYTE*>(data), &size);
    *type = valueType;
    *byteSize = size;
    return status;
}

void CloseKey(RegistryKey key) { RegCloseKey(static_cast<HKEY>(key)); }

uint32_t WindowsDirectory(char16_t* buffer, uint32_t capacity) {
    // Capacity counts characters, not bytes.
    return GetWindowsDirectoryW(reinterpret_cast<wchar_t*>(buffer), capacity);
}

}  // namespace platform
