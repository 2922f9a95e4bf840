// SPDX-License-Identifier: LGPL-2.1-or-later
// Attach of audio_standin_reentrant.dll: when the plug-in is loaded in the process (it is what
// loads this library), a COOK decoder is created through its catalogue and released again, all
// inside this library's DllMain. ReentrantCreateResult tells what CreateDecoder gave.
#include <windows.h>

#include <cstdint>

#include "common/callconv.h"
#include "plugin/decoder_info.h"
#include "common/fourcc.h"
#include "common/host_records.h"
#include "tests/support/stream_formats.h"

namespace {

using GetDecoderInfoArrayFn = const DecoderInfo*(RM_STDCALL*)();

int32_t result = -1;  // -1: no plug-in was there; 0: CreateDecoder gave null; 1: a decoder

void CreateThroughThePlugin() {
    HMODULE plugin = GetModuleHandleW(L"rmvbdec.dll");
    if (plugin == nullptr) return;
    const auto info = reinterpret_cast<GetDecoderInfoArrayFn>(
        reinterpret_cast<void*>(GetProcAddress(plugin, "GetDecoderInfoArray")));
    if (info == nullptr) return;
    for (const DecoderInfo* row = info(); row->CreateDecoder != nullptr; ++row) {
        if (row->fourcc != fourcc::COOK) continue;
        const StreamFormat format = AudioFormat(fourcc::COOK);
        RMVBDecoder* decoder = row->CreateDecoder(&format, nullptr);
        result = decoder != nullptr ? 1 : 0;
        if (decoder != nullptr) row->ReleaseDecoder(decoder);
        return;
    }
}

}  // namespace

extern "C" __declspec(dllexport) int32_t RM_STDCALL ReentrantCreateResult() { return result; }

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_ATTACH) CreateThroughThePlugin();
    return TRUE;
}
