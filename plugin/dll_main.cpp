// SPDX-License-Identifier: LGPL-2.1-or-later
// Entry routine of the plug-in DLL. It does nothing of its own: the codec library cache empties
// itself from its own exit handler when the library is unloaded.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }
