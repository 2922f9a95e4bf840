// SPDX-License-Identifier: LGPL-2.1-or-later
// A library that a codec library imports, as vendors' codecs import helpers of their own. When
// it is loaded, its entry routine leaves its full path in the process environment
// (RMVB_DEPX_LOADED), so a test can tell that it ran, and from where, even after it is gone.
#include <windows.h>

#include <cstdint>

#include "common/callconv.h"

extern "C" __declspec(dllexport) int32_t DepxValue() { return 42; }

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) {
        wchar_t path[MAX_PATH] = {};
        GetModuleFileNameW(instance, path, MAX_PATH);
        SetEnvironmentVariableW(L"RMVB_DEPX_LOADED", path);
    }
    return TRUE;
}
