// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rmhost/plugin_library.h"

#include <string>

#include "tools/rmhost/host_error.h"
#include "tools/rmhost/system_text.h"
#include "tools/rmhost/text.h"

namespace rmhost {

using GetDecoderInfoArrayFn = const DecoderInfo*(RM_STDCALL*)();

// module_ is constructed before the body runs, so a throw below still unloads the DLL. The rows'
// entry points lie in that DLL, so this object must outlive every use of them.
PluginLibrary::PluginLibrary(const std::filesystem::path& path)
    : path_(path), module_(LoadLibraryW(path.wstring().c_str())) {
    if (!module_) {
        throw HostError("cannot load the plug-in " + path.u8string() + ": " + SystemText(GetLastError()));
    }
    auto getInfo = reinterpret_cast<GetDecoderInfoArrayFn>(
        reinterpret_cast<void*>(GetProcAddress(module_.get(), "GetDecoderInfoArray")));
    if (getInfo == nullptr) throw HostError(path.u8string() + " has no GetDecoderInfoArray export: it is not the plug-in");
    catalogue_ = getInfo();
    // FindRow and ListCommand read the first row without a null check and rely on this one.
    if (catalogue_ == nullptr) throw HostError(path.u8string() + " returned no catalogue");
}

const DecoderInfo* PluginLibrary::FindRow(uint32_t fourcc) const {
    // The row with fourcc 0 is the end mark, so a search for 0 gives null.
    for (const DecoderInfo* row = catalogue_; row->fourcc != 0; ++row) {
        if (row->fourcc == fourcc) return row;
    }
    return nullptr;
}

std::filesystem::path DefaultPluginPath() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    // C:\tools\rmhost.exe gives C:\tools\rmvbdec.dll.
    return std::filesystem::path(std::wstring(path, length)).parent_path() / L"rmvbdec.dll";
}

}  // namespace rmhost
