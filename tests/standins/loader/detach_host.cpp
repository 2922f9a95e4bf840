// SPDX-License-Identifier: LGPL-2.1-or-later
// A host's own DLL that holds one decoder of the plug-in and releases it in its
// DLL_PROCESS_DETACH, under the loader's lock, as a host component may when it is unloaded.
#include <windows.h>

#include "common/callconv.h"
#include "plugin/decoder_info.h"

namespace {

RMVBDecoder* held = nullptr;
ReleaseDecoderFn release = nullptr;

}  // namespace

extern "C" __declspec(dllexport) void RM_STDCALL HoldDecoder(RMVBDecoder* decoder, ReleaseDecoderFn releaseFn) {
    held = decoder;
    release = releaseFn;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_DETACH && held != nullptr && release != nullptr) release(held);
    return TRUE;
}
