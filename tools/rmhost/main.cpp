// rmhost: a command-line host for the plug-in. It loads the DLL by path as a player does and talks
// to it only through its export and the catalogue's entry points.
#include <windows.h>

#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/rmhost/commands.h"
#include "tools/rmhost/text.h"

namespace rmhost {

void PrintUsage() {
    std::fprintf(stderr,
                 "usage:\n"
                 "  rmhost list [PLUGIN.dll]\n"
                 "  rmhost probe [--codecs DIR] [FOURCC...]\n"
                 "  rmhost decode FILE.rm [--video OUT.y4m] [--audio OUT.wav] [--png OUT.png [--frame N]]\n"
                 "                [--codecs DIR] [--plugin PLUGIN.dll] [--quiet]\n"
                 "decode exits with 0 for a clean file, 2 for a file decoded with damage (each damaged\n"
                 "region is reported on stderr), 1 when nothing could be decoded: not RealMedia, damaged\n"
                 "headers, no intact packet, no catalogue row or codec library for a stream, or a usage error.\n");
}

}  // namespace rmhost

int wmain(int argc, wchar_t** argv) {
    // Messages are UTF-8 (file names included).
    SetConsoleOutputCP(CP_UTF8);
    if (argc < 2) {
        rmhost::PrintUsage();
        return 1;
    }
    const std::wstring command = argv[1];
    const std::vector<std::wstring> args(argv + 2, argv + argc);
    try {
        if (command == L"list") return rmhost::ListCommand(args);
        if (command == L"probe") return rmhost::ProbeCommand(args);
        if (command == L"decode") return rmhost::DecodeCommand(args);
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "rmhost: %s\n", error.what());
        return 1;
    }
    rmhost::PrintUsage();
    return 1;
}
