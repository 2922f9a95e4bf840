// SPDX-License-Identifier: LGPL-2.1-or-later
// rmhost: a command-line host for the plug-in. It loads the DLL by path as a player does and talks
// to it only through its export and the catalogue's entry points.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "tools/rmhost/command_line.h"
#include "tools/rmhost/commands.h"
#include "tools/rmhost/text.h"

namespace {

int Run(const std::wstring& command, const std::vector<std::wstring>& args) {
    if (command == L"list") return rmhost::ListCommand(args);
    if (command == L"probe") return rmhost::ProbeCommand(args);
    return rmhost::DecodeCommand(args);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    // Messages are UTF-8 (file names included).
    SetConsoleOutputCP(CP_UTF8);
    if (argc < 2) {
        rmhost::PrintUsage(stderr);
        return 1;
    }
    const std::wstring command = argv[1];
    const std::vector<std::wstring> args(argv + 2, argv + argc);
    if (rmhost::IsHelpOption(command) || command == L"help") {
        if (command == L"help" && !args.empty() && rmhost::PrintCommandUsage(args[0], stdout)) return 0;
        rmhost::PrintUsage(stdout);
        return 0;
    }
    if (command == L"--version") {
        std::printf("rmhost %s\n", RMVB_VERSION);
        return 0;
    }
    if (command != L"list" && command != L"probe" && command != L"decode") {
        std::fprintf(stderr, "rmhost: unknown command %s; see `rmhost --help`\n", rmhost::Utf8(command).c_str());
        return 1;
    }
    if (std::any_of(args.begin(), args.end(), rmhost::IsHelpOption)) {
        rmhost::PrintCommandUsage(command, stdout);
        return 0;
    }
    try {
        return Run(command, args);
    } catch (const rmhost::UsageError& error) {
        std::fprintf(stderr, "rmhost: %s; see `rmhost %s --help`\n", error.what(), rmhost::Utf8(command).c_str());
        return 1;
    } catch (const std::exception& error) {
        std::fflush(stdout);
        std::fprintf(stderr, "rmhost: %s\n", error.what());
        return 1;
    }
}
