// SPDX-License-Identifier: LGPL-2.1-or-later
#include <cstdio>
#include <filesystem>

#include "common/host_records.h"
#include "tools/rmhost/command_line.h"
#include "tools/rmhost/commands.h"
#include "tools/rmhost/plugin_library.h"
#include "tools/rmhost/text.h"

namespace rmhost {

// Prints the plug-in's catalogue as a table, one line a row, from the DLL named by the single
// optional argument or else from the default path. Arguments are checked before the DLL is loaded.
int ListCommand(const std::vector<std::wstring>& args) {
    for (const std::wstring& arg : args) {
        if (!arg.empty() && arg[0] == L'-') UnknownArgument(arg);
    }
    if (args.size() > 1) UnknownArgument(args[1]);
    const PluginLibrary plugin(args.empty() ? DefaultPluginPath() : std::filesystem::path(args[0]));
    std::printf("Decoders offered by %s\n", plugin.Path().u8string().c_str());
    std::printf("%-4s  %-28s  %-6s  %s\n", "row", "name", "fourcc", "kind");
    int row = 1;
    // The catalogue carries no count: a row whose fourcc is 0 ends it and is not printed.
    for (const DecoderInfo* info = plugin.Catalogue(); info->fourcc != 0; ++info, ++row) {
        std::u16string name;
        // Bounded as well as zero-terminated, so a name that fills the whole field needs no
        // terminator.
        for (size_t i = 0; i < kDecoderNameUnits && info->name[i] != 0; ++i) name.push_back(info->name[i]);
        const char* kind = info->kind == kKindVideo ? "video" : info->kind == kKindAudio ? "audio" : "?";
        std::printf("%-4d  %-28s  %-6s  %s\n", row, Utf8(name).c_str(), FourccName(info->fourcc).c_str(), kind);
    }
    return 0;
}

}  // namespace rmhost
