// SPDX-License-Identifier: LGPL-2.1-or-later
#include <windows.h>

#include <cstdio>
#include <string>

#include "tools/rmhost/command_line.h"
#include "tools/rmhost/commands.h"
#include "tools/rmhost/decode.h"
#include "tools/rmhost/output_file.h"
#include "tools/rmhost/text.h"

namespace rmhost {
namespace {

// The options, checked before any work is done.
DecodeOptions ParseDecodeOptions(const std::vector<std::wstring>& args) {
    DecodeOptions options;
    bool haveInput = false, haveFrame = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::wstring& arg = args[i];
        if (arg == L"--video") options.videoOut = OptionValue(args, i);
        else if (arg == L"--audio") options.audioOut = OptionValue(args, i);
        else if (arg == L"--png") options.pngOut = OptionValue(args, i);
        else if (arg == L"--codecs") options.codecs = OptionValue(args, i);
        else if (arg == L"--plugin") options.plugin = OptionValue(args, i);
        else if (arg == L"--quiet") options.quiet = true;
        else if (arg == L"--frame") {
            // The bounds check comes before ++i steps onto the value, so a --frame that ends the
            // command line is a usage error and not a read past the end of args.
            if (i + 1 >= args.size()) throw UsageError("--frame needs a value");
            options.pngFrame = NumberValue(arg, args[++i], 0xFFFFFFFEu);
            haveFrame = true;
        } else if (!haveInput && (arg == L"-" || (!arg.empty() && arg[0] != L'-'))) {
            options.input = arg;
            haveInput = true;
        } else {
            UnknownArgument(arg);
        }
    }
    // These checks wait until the whole line is read, so the order of the options does not matter:
    // "--frame 5 --png a.png" and "--png a.png --frame 5" both pass.
    if (!haveInput) throw UsageError("decode needs a file to read");
    if (haveFrame && options.pngOut.empty()) throw UsageError("--frame needs --png");
    const std::filesystem::path* outputs[] = {&options.videoOut, &options.audioOut, &options.pngOut};
    // Two outputs sharing one stream would be mixed together. "--video - --audio -" counts 2 and
    // is refused, "--video - --png a.png" counts 1 and passes.
    int toStandardOutput = 0;
    for (const std::filesystem::path* output : outputs) toStandardOutput += IsStandardOutput(*output) ? 1 : 0;
    if (toStandardOutput > 1) throw UsageError("only one output can go to standard output (-)");
    return options;
}

}  // namespace

// Gives 0 or 2 by way of ExitStatus. A refused option or a failed decode leaves as an exception,
// which the caller has to catch.
int DecodeCommand(const std::vector<std::wstring>& args) {
    DecodeOptions options = ParseDecodeOptions(args);
    const bool outputOnStdout =
        IsStandardOutput(options.videoOut) || IsStandardOutput(options.audioOut) || IsStandardOutput(options.pngOut);
    DWORD mode = 0;
    // GetConsoleMode fails on a handle redirected to a file or pipe, so its result is the test and
    // the mode itself is not used.
    options.progressOnConsole = GetConsoleMode(GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
    const DecodeSummary summary = RunDecode(options, stderr);
    // With an output on standard output, nothing else goes there.
    PrintSummary(summary, options, outputOnStdout ? stderr : stdout);
    return ExitStatus(summary);
}

}  // namespace rmhost
