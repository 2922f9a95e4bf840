// SPDX-License-Identifier: LGPL-2.1-or-later
// The Win32 handle kinds the tools and the Wine tests hold, each with its closing function. A
// close keeps the thread's last error, so a failure can still be reported after cleanup.
#pragma once

#include <windows.h>

#include "common/unique_handle.h"

namespace win32 {

template <typename HandleType, typename Closer>
struct HandleTraits {
    using Handle = HandleType;
    static Handle Empty() { return Handle(); }
    static void Close(Handle handle) {
        const DWORD error = GetLastError();
        Closer::Close(handle);
        SetLastError(error);
    }
};

struct LibraryCloser {
    static void Close(HMODULE module) { FreeLibrary(module); }
};
struct KeyCloser {
    static void Close(HKEY key) { RegCloseKey(key); }
};
struct KernelCloser {
    static void Close(HANDLE handle) { CloseHandle(handle); }
};
struct FindTraits {
    using Handle = HANDLE;
    static Handle Empty() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE search) {
        const DWORD error = GetLastError();
        FindClose(search);
        SetLastError(error);
    }
};

// CreateFile's handles, whose failure value is INVALID_HANDLE_VALUE.
struct FileTraits {
    using Handle = HANDLE;
    static Handle Empty() { return INVALID_HANDLE_VALUE; }
    static void Close(HANDLE file) { HandleTraits<HANDLE, KernelCloser>::Close(file); }
};

using UniqueLibrary = UniqueHandle<HandleTraits<HMODULE, LibraryCloser>>;
using UniqueKey = UniqueHandle<HandleTraits<HKEY, KeyCloser>>;
using UniqueKernelHandle = UniqueHandle<HandleTraits<HANDLE, KernelCloser>>;  // null means none
using UniqueFind = UniqueHandle<FindTraits>;
using UniqueFile = UniqueHandle<FileTraits>;

}  // namespace win32
