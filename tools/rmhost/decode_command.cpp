#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "tools/rmhost/commands.h"
#include "tools/rmhost/decode.h"
#include "tools/rmhost/text.h"

namespace rmhost {

int DecodeCommand(const std::vector<std::wstring>& args) {
    DecodeOptions options;
    bool haveInput = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::wstring& arg = args[i];
        const bool hasValue = i + 1 < args.size();
        if (arg == L"--video" && hasValue) options.videoOut = args[++i];
        else if (arg == L"--audio" && hasValue) options.audioOut = args[++i];
        else if (arg == L"--png" && hasValue) options.pngOut = args[++i];
        else if (arg == L"--frame" && hasValue) {
            wchar_t* end = nullptr;
            const unsigned long frame = std::wcstoul(args[++i].c_str(), &end, 10);
            if (end == nullptr || *end != 0) {
                std::fprintf(stderr, "rmhost: --frame takes a picture number from 0\n");
                return kExitFailed;
            }
            options.pngFrame = uint32_t(frame);
        } else if (arg == L"--codecs" && hasValue) options.codecs = args[++i];
        else if (arg == L"--plugin" && hasValue) options.plugin = args[++i];
        else if (arg == L"--quiet") options.quiet = true;
        else if (!haveInput && !arg.empty() && arg[0] != L'-') {
            options.input = arg;
            haveInput = true;
        } else {
            PrintUsage();
            return kExitFailed;
        }
    }
    if (!haveInput) {
        PrintUsage();
        return kExitFailed;
    }
    DWORD mode = 0;
    options.progressOnConsole = GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
    const DecodeSummary summary = RunDecode(options, stderr);
    PrintSummary(summary, options, stdout);
    return ExitStatus(summary);
}

}  // namespace rmhost
