// SPDX-License-Identifier: LGPL-2.1-or-later
// rmwrite OUT.rm [--frames N] [--pack N] [--piece BYTES] [--lose N]: writes the sample RealMedia
// file the demo decodes (sample formats, not the codec vendor's); N pictures at 10 per second
// (default 30), the tone as long. --pack puts up to N whole frames in one packet (each with its
// own time), --piece splits frames larger than BYTES into fragments (default 6000), --lose
// leaves out every N-th video packet, as a lossy transfer would. OUT.rm "-" is standard output.
// rmwrite OUT.rm --kind KIND: instead, a file of one stream of a real codec's kind (rv30, rv40,
// cook, atrc, sipr, 28_8) with the headers real files carry and payloads its decoder accepts.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <system_error>

#if defined(_WIN32)
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#endif

#include "tools/rmwrite/kind_file.h"
#include "tools/rmwrite/sample_file.h"

namespace {

// Printed with the kinds in place of %s.
constexpr const char* kUsage =
    "usage: rmwrite OUT.rm [--frames N] [--pack N] [--piece BYTES] [--lose N]\n"
    "       rmwrite OUT.rm --kind %s\n"
    "       rmwrite --help | --version\n"
    "Writes the sample RealMedia file the demo decodes (sample formats of this project, not the codec\n"
    "vendor's): N pictures at 10 per second (--frames, 1 to 100000, default 30) and a tone as long.\n"
    "--pack N puts up to N whole frames in one packet (1 to 255), --piece BYTES splits larger frames\n"
    "into fragments (64 to 60000, default 6000), --lose N leaves out every N-th video packet (2 to\n"
    "100000: a lossy file). OUT.rm - writes the file to standard output. --kind KIND writes instead one\n"
    "stream of a real codec's kind, with the headers real files carry and payloads its decoder accepts.\n";

struct UsageError {
    std::string message;
};

// The number after an option, within [low, high].
unsigned long Number(const char* option, const char* text, unsigned long low, unsigned long high) {
    char* end = nullptr;
    errno = 0;
    const unsigned long value = std::strtoul(text, &end, 10);
    if (text[0] < '0' || text[0] > '9' || *end != 0 || errno != 0 || value < low || value > high) {
        throw UsageError{std::string(option) + " takes a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high) + ", not " + text};
    }
    return value;
}

// The kinds as the usage and its errors list them: "rv30, rv40, ...".
std::string KindList(const char* separator) {
    std::string list;
    for (const std::string& kind : rmwrite::StreamKinds()) list += (list.empty() ? "" : separator) + kind;
    return list;
}

#if defined(_WIN32)
// The system's own text for the last error, as the user should read it.
std::string SystemText(DWORD error) {
    char text[512] = {};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text,
                                  DWORD(sizeof text), nullptr);
    while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' || text[length - 1] == ' ')) --length;
    const std::string number = "(error " + std::to_string(error) + ")";
    return length == 0 ? number : std::string(text, length) + " " + number;
}
#endif

// Writes the file (or standard output for "-"); the empty text, or why it could not be written.
std::string WriteOut(const char* out, const std::vector<uint8_t>& bytes) {
    if (std::strcmp(out, "-") == 0) {
#if defined(_WIN32)
        _setmode(_fileno(stdout), _O_BINARY);
#endif
        errno = 0;
        if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) == bytes.size() && std::fflush(stdout) == 0) return {};
        return std::generic_category().message(errno != 0 ? errno : EIO);
    }
#if defined(_WIN32)
    HANDLE file = CreateFileA(out, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return SystemText(GetLastError());
    DWORD written = 0;
    const bool whole = WriteFile(file, bytes.data(), DWORD(bytes.size()), &written, nullptr) && written == bytes.size();
    const DWORD error = whole ? ERROR_SUCCESS : GetLastError();
    CloseHandle(file);
    if (whole) return {};
    DeleteFileA(out);  // no file cut short is left behind
    return SystemText(error);
#else
    errno = 0;
    std::ofstream file(out, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    file.close();
    return file ? std::string() : std::generic_category().message(errno != 0 ? errno : EIO);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    rmwrite::SampleFileOptions options;
    const char* out = nullptr;
    const char* kind = nullptr;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string arg = argv[i];
            if (arg == "--help" || arg == "-h") {
                std::printf(kUsage, KindList("|").c_str());
                return 0;
            }
            if (arg == "--version") {
                std::printf("rmwrite %s\n", RMVB_VERSION);
                return 0;
            }
            if (arg == "--kind") {
                if (i + 1 >= argc) throw UsageError{"--kind needs a value (" + KindList(", ") + ")"};
                kind = argv[++i];
                const std::vector<std::string>& kinds = rmwrite::StreamKinds();
                if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
                    throw UsageError{"--kind takes one of " + KindList(", ") + ", not " + kind};
                }
                continue;
            }
            const bool takesNumber = arg == "--frames" || arg == "--pack" || arg == "--piece" || arg == "--lose";
            if (takesNumber && i + 1 >= argc) throw UsageError{arg + " needs a value"};
            if (arg == "--frames") options.frameCount = uint32_t(Number(argv[i], argv[i + 1], 1, 100000));
            else if (arg == "--pack") options.framesPerPacket = uint32_t(Number(argv[i], argv[i + 1], 1, 255));
            else if (arg == "--piece") options.maxPiece = size_t(Number(argv[i], argv[i + 1], 64, 60000));
            else if (arg == "--lose") options.loseEveryVideoPacket = uint32_t(Number(argv[i], argv[i + 1], 2, 100000));
            else if (arg.size() > 1 && arg[0] == '-') throw UsageError{"unknown option " + arg};
            else if (out != nullptr) throw UsageError{"unexpected argument " + arg};
            else out = argv[i];
            if (takesNumber) ++i;
        }
        if (out == nullptr) throw UsageError{"the file to write (OUT.rm) is missing"};
    } catch (const UsageError& error) {
        std::fprintf(stderr, "rmwrite: %s; see `rmwrite --help`\n", error.message.c_str());
        return 1;
    }
    try {
        rmwrite::SampleFileFacts facts;
        const std::vector<uint8_t> bytes =
            kind != nullptr ? rmwrite::MakeKindFile(kind) : rmwrite::MakeSampleFile(options, &facts);
        const std::string failure = WriteOut(out, bytes);
        if (!failure.empty()) {
            std::fprintf(stderr, "rmwrite: cannot write %s: %s\n", out, failure.c_str());
            return 1;
        }
        // With the file on standard output, the report goes to standard error.
        std::FILE* report = std::strcmp(out, "-") == 0 ? stderr : stdout;
        if (kind != nullptr) {
            std::fprintf(report, "rmwrite: %s: %zu bytes, one %s stream\n", out, bytes.size(), kind);
            return 0;
        }
        std::fprintf(report, "rmwrite: %s: %zu bytes, %zu video frames in %u packets, %u audio super-blocks in %u packets\n",
                     out, bytes.size(), facts.frameWidths.size(), facts.videoPackets, facts.superBlocks, facts.audioPackets);
        if (facts.videoPacketsLost > 0) std::fprintf(report, "rmwrite: %u video packets left out\n", facts.videoPacketsLost);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "rmwrite: %s\n", error.what());
        return 1;
    }
    return 0;
}
