// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rmhost/command_line.h"

#include "tools/rmhost/text.h"

namespace rmhost {
namespace {

// Holds the help texts and the helpers that read arguments. PrintUsage joins the text pieces for
// all commands, and PrintCommandUsage picks the pair for one. OptionValue fetches the word after
// an option, and NumberValue turns such a word into a bounded number. Bad arguments are thrown as
// UsageError and not printed here.
constexpr const char* kListUsage = "  rmhost list [PLUGIN.dll]\n";
constexpr const char* kProbeUsage = "  rmhost probe [--codecs DIR] [FOURCC...]\n";
constexpr const char* kDecodeUsage =
    "  rmhost decode FILE.rm [--video OUT.y4m] [--audio OUT.wav] [--png OUT.png [--frame N]]\n"
    "                [--codecs DIR] [--plugin PLUGIN.dll] [--quiet]\n";
constexpr const char* kDecodeDetails =
    "Decodes FILE.rm (- reads it from standard input) through the plug-in's entry points, as a player does:\n"
    "  --video OUT.y4m  the first video stream's pictures as YUV4MPEG2 4:2:0, at the declared size and at\n"
    "                   the declared frame rate where the packet times agree with it, else at theirs\n"
    "  --audio OUT.wav  the first audio stream as PCM WAV\n"
    "  --png OUT.png    one picture as PNG: picture N with --frame N (counted from 0; default 0)\n"
    "  --codecs DIR     look for the codec libraries in DIR first, for this run only (the registry is\n"
    "                   not changed)\n"
    "  --plugin DLL     the plug-in to load (default: rmvbdec.dll beside rmhost.exe)\n"
    "  --quiet          no progress line on long files\n"
    "Without an output option both streams are decoded and only the summary is printed.\n"
    "An output named - goes to standard output (the summary then goes to standard error). Outputs\n"
    "are written beside their target under a temporary name (OUT.<process>.part) and put in place at\n"
    "the end; one left by a run that no longer exists is removed, and an interrupted run removes its own.\n"
    "An output naming the input file, or two outputs naming one file, is refused.\n"
    "decode exits with 0 when the container and every frame were intact and every frame gave its\n"
    "output, 2 for a file decoded with damage (each damaged region is reported on stderr) or with a\n"
    "stream left out, 1 when nothing could be decoded: not RealMedia, damaged headers, no intact\n"
    "packet, a chosen stream that gave nothing, no catalogue row or codec library for a stream\n"
    "whose output was asked for, or a usage error.\n";
constexpr const char* kListDetails = "Prints the plug-in's catalogue (default: rmvbdec.dll beside rmhost.exe).\n";
constexpr const char* kProbeDetails =
    "Shows where the codec libraries of each fourcc (all without arguments) are looked for and which\n"
    "one loads; --codecs DIR looks in DIR first. Exits with 1 when a fourcc has no usable library.\n";

}  // namespace

void PrintUsage(std::FILE* out) {
    // The arguments must keep the order of the format: three usage texts, then three detail texts.
    // Each text ends in its own newline, so the format adds none after them.
    std::fprintf(out, "usage:\n%s%s%s  rmhost --help | --version\n  rmhost COMMAND --help\n\nlist: %sprobe: %sdecode: %s",
                 kListUsage, kProbeUsage, kDecodeUsage, kListDetails, kProbeDetails, kDecodeDetails);
}

// The match is exact and case-sensitive. For an unknown name nothing is written to out, so the
// caller can still print its own message.
bool PrintCommandUsage(const std::wstring& command, std::FILE* out) {
    if (command == L"list") {
        std::fprintf(out, "usage:\n%s%s", kListUsage, kListDetails);
    } else if (command == L"probe") {
        std::fprintf(out, "usage:\n%s%s", kProbeUsage, kProbeDetails);
    } else if (command == L"decode") {
        std::fprintf(out, "usage:\n%s%s", kDecodeUsage, kDecodeDetails);
    } else {
        return false;
    }
    return true;
}

bool IsHelpOption(const std::wstring& arg) { return arg == L"--help" || arg == L"-h"; }

// With args {"--frame", "5"} and i = 0 this returns "5" and leaves i at 1, so a loop's own
// increment then steps past the value. The result refers into args and is valid only while that
// vector is unchanged.
const std::wstring& OptionValue(const std::vector<std::wstring>& args, size_t& i) {
    const std::wstring& option = args[i];
    // The bounds test must come first, since the rest reads args[i + 1]. A negative number such as
    // -5 counts as an option here, while an empty argument passes as a value.
    if (i + 1 >= args.size() || (args[i + 1].size() > 1 && args[i + 1][0] == L'-')) {
        throw UsageError(Utf8(option) + " needs a value");
    }
    return args[++i];
}

uint32_t NumberValue(const std::wstring& option, const std::wstring& text, uint32_t highest) {
    uint64_t value = 0;
    // Ten digits are enough for the largest uint32_t, 4294967295, and cannot overflow the 64-bit
    // value. Leading zeros count towards the ten. Longer text may wrap value in the loop, which
    // does not matter because valid is already false.
    bool valid = !text.empty() && text.size() <= 10;
    for (wchar_t c : text) {
        // Signs, spaces and decimal points are refused as well. For "42" value goes 0, 4, 42.
        if (c < L'0' || c > L'9') valid = false;
        else value = value * 10 + uint32_t(c - L'0');
    }
    if (!valid || value > highest) {
        throw UsageError(Utf8(option) + " takes a whole number from 0 to " + std::to_string(highest) + ", not " +
                         Utf8(text));
    }
    // The cast loses nothing, as value is at most highest, itself a uint32_t.
    return uint32_t(value);
}

void UnknownArgument(const std::wstring& arg) {
    // The empty test guards arg[0]; an empty argument is reported as unexpected. Both paths throw,
    // as [[noreturn]] requires.
    if (!arg.empty() && arg[0] == L'-') throw UsageError("unknown option " + Utf8(arg));
    throw UsageError("unexpected argument " + Utf8(arg));
}

}  // namespace rmhost
