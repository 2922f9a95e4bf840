// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rvenc/options.h"

#include <cstdio>
#include <cstdlib>

namespace rvenc {
namespace {

// Turns the command line into an Options, or into one line of text about the first argument that
// fails. ParseOptions walks the arguments once, passing numbers to ParseInt and size changes to
// ParseResize, both of which write their result only when the whole text is valid. The checks for
// two file names and a codec wait until the loop is over, so a bad value is reported ahead of
// them.
bool ParseInt(const std::string& text, int low, int high, int& value) {
    if (text.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // Text left after the digits, as in "6x", makes *end non-zero. A number too long for a long
    // comes back from strtol as its largest or smallest value, which the range test then refuses.
    if (*end || v < low || v > high) return false;
    value = int(v);
    return true;
}

bool ParseResize(const std::string& text, SizeChange& change) {
    int frame = 0, w = 0, h = 0;
    char tail = 0;
    // The extra %c catches trailing text: "10:320x240" converts three fields and passes,
    // "10:320x240p" converts four and fails.
    if (std::sscanf(text.c_str(), "%d:%dx%d%c", &frame, &w, &h, &tail) != 3) return false;
    // Sizes the 3.0 list and the 4.0 escape both carry: multiples of 4 (at least one macroblock).
    if (frame < 0 || w < 16 || h < 16 || w > 1020 * 4 || h > 1020 * 4 || w % 4 || h % 4) return false;
    change = {frame, w, h};
    return true;
}

}  // namespace

// The ranges and defaults are written out by hand here, so a change in ParseOptions or Options
// needs one in this text.
const char* Usage() {
    return "usage: rvenc IN.y4m OUT.rm --codec rv30|rv40 [--quant Q] [--gop N] [--bframes M]\n"
           "             [--slices K] [--resize FRAME:WxH]...\n"
           "Codes 4:2:0 pictures as a RealVideo 3.0 or 4.0 stream in a RealMedia file, for tests.\n"
           "  --codec rv30|rv40   the format (required)\n"
           "  --quant Q           quantiser 0-30 (default 6); slices alternate Q and Q + 1\n"
           "  --gop N             pictures from one key picture to the next (default 30)\n"
           "  --bframes M         B pictures between references, 0-7 (default 0)\n"
           "  --slices K          slices per picture, 1-64 (default 1)\n"
           "  --resize FRAME:WxH  code pictures from FRAME on at WxH (multiples of 4), scaled from\n"
           "                      the source, each change starting with a key picture; repeatable\n"
           "  --recon OUT.yuv     also write the reconstruction (planar 4:2:0, display order, each\n"
           "                      picture at its coded size)\n"
           "Prints the PSNR of its reconstruction, which is what a decoder gives.\n";
}

std::string ParseOptions(int argc, char** argv, Options& o) {
    std::vector<std::string> positional;
    bool codec = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Help ends parsing at once, so nothing after it is checked, but a bad argument before it
        // is still reported as an error.
        if (arg == "--help" || arg == "-h") {
            o.help = true;
            return {};
        }
        // Only two dashes mark an option; "-x" or an empty argument counts as a file name.
        if (arg.compare(0, 2, "--") != 0) {
            positional.push_back(arg);
            continue;
        }
        // This comes before the name is looked up, so an unknown option in last place is said to
        // need a value. The next argument is taken as the value even if it starts with dashes.
        if (i + 1 >= argc) return "option " + arg + " needs a value";
        const std::string value = argv[++i];
        bool ok = true;
        if (arg == "--codec") {
            ok = value == "rv30" || value == "rv40";
            o.rv40 = value == "rv40";
            codec = true;
        } else if (arg == "--quant") {
            // The top of 30 leaves room for the odd slices' Q + 1, which is kLargestQuant.
            ok = ParseInt(value, 0, 30, o.quant);
        } else if (arg == "--gop") {
            ok = ParseInt(value, 1, 1000, o.gop);
        } else if (arg == "--bframes") {
            ok = ParseInt(value, 0, 7, o.bframes);
        } else if (arg == "--slices") {
            ok = ParseInt(value, 1, 64, o.slices);
        } else if (arg == "--recon") {
            o.recon = value;
        } else if (arg == "--resize") {
            SizeChange c;
            ok = ParseResize(value, c);
            // Changes are kept in command-line order, unsorted. A failed parse also adds an entry,
            // but the error returned below stops main before it encodes.
            o.resizes.push_back(c);
        } else {
            return "unknown option " + arg;
        }
        if (!ok) return "bad value for " + arg + ": " + value;
    }
    if (positional.size() != 2) return "give one input and one output file";
    if (!codec) return "--codec rv30|rv40 is required";
    o.input = positional[0];
    o.output = positional[1];
    return {};
}

}  // namespace rvenc
