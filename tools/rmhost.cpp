// A command-line host for the plug-in: loads the DLL by path, as a player does, and talks to it
// only through its export and the catalogue.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "plugin/decoder_info.h"

namespace {

using GetDecoderInfoArrayFn = const DecoderInfo*(RM_STDCALL*)();

// Cuts the executable's path just after its last separator and appends the DLL name, so
// C:\tools\rmhost.exe gives C:\tools\rmvbdec.dll. With no separator the folder becomes empty and
// the bare DLL name is left to the loader's own search.
std::wstring DefaultPluginPath() {
    wchar_t path[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, length);
    const size_t slash = folder.find_last_of(L"\\/");
    folder.resize(slash == std::wstring::npos ? 0 : slash + 1);
    return folder + L"rmvbdec.dll";
}

// Stops at the first zero unit or after the given number of units, so a name that fills its whole
// field needs no terminator. A unit from 0x80 up becomes one question mark, and a surrogate pair
// therefore two.
std::string Narrow(const char16_t* text, size_t units) {
    std::string out;
    for (size_t i = 0; i < units && text[i] != 0; ++i) out.push_back(text[i] < 0x80 ? char(text[i]) : '?');
    return out;
}

// Takes the lowest byte first: 0x30315652 gives 52 56 31 30, which reads RV10. Bytes outside
// printable ASCII become dots, so the result has four characters whatever the code.
std::string FourccText(uint32_t code) {
    std::string text;
    for (int shift = 0; shift < 32; shift += 8) {
        const char c = char((code >> shift) & 0xFF);
        text.push_back(c >= 0x20 && c < 0x7F ? c : '.');
    }
    return text;
}

int List(const std::wstring& pluginPath) {
    HMODULE plugin = LoadLibraryW(pluginPath.c_str());
    if (plugin == nullptr) {
        std::fwprintf(stderr, L"rmhost: cannot load %ls (error %lu)\n", pluginPath.c_str(), GetLastError());
        return 1;
    }
    auto getInfo = reinterpret_cast<GetDecoderInfoArrayFn>(
        reinterpret_cast<void*>(GetProcAddress(plugin, "GetDecoderInfoArray")));
    if (getInfo == nullptr) {
        std::fwprintf(stderr, L"rmhost: %ls has no GetDecoderInfoArray export\n", pluginPath.c_str());
        FreeLibrary(plugin);
        return 1;
    }
    std::wprintf(L"Decoders offered by %ls\n", pluginPath.c_str());
    std::printf("%-4s  %-28s  %-6s  %s\n", "row", "name", "fourcc", "kind");
    int row = 1;
    // An entry with fourcc 0 ends the table. The table comes from the DLL, so the walk has to
    // finish before FreeLibrary.
    for (const DecoderInfo* info = getInfo(); info->fourcc != 0; ++info, ++row) {
        const char* kind = info->kind == 2 ? "video" : info->kind == 3 ? "audio" : "?";
        std::printf("%-4d  %-28s  %-6s  %s\n", row, Narrow(info->name, kDecoderNameUnits).c_str(),
                    FourccText(info->fourcc).c_str(), kind);
    }
    FreeLibrary(plugin);
    return 0;
}

void Usage() { std::fprintf(stderr, "usage: rmhost list [PLUGIN.dll]\n"); }

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        Usage();
        return 2;
    }
    const std::wstring command = argv[1];
    if (command == L"list") return List(argc > 2 ? argv[2] : DefaultPluginPath());
    Usage();
    return 2;
}
