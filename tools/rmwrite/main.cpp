// rmwrite OUT.rm [--frames N] [--pack N] [--piece BYTES] [--lose N]: writes the sample RealMedia
// file the demo decodes (sample formats, not the codec vendor's); N pictures at 10 per second
// (default 30), the tone as long. --pack puts up to N whole frames in one packet (each with its
// own time), --piece splits frames larger than BYTES into fragments (default 6000), --lose
// leaves out every N-th video packet, as a lossy transfer would.
// rmwrite OUT.rm --kind KIND: instead, a file of one stream of a real codec's kind (rv30, rv40,
// cook, atrc, sipr, 28_8) with the headers real files carry and payloads its decoder accepts.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>

#include "tools/rmwrite/kind_file.h"
#include "tools/rmwrite/sample_file.h"

namespace {

// The number after an option, within [low, high]; false (with a message) otherwise.
bool Number(const char* option, const char* text, unsigned long low, unsigned long high, unsigned long& value) {
    char* end = nullptr;
    value = std::strtoul(text, &end, 10);
    if (*end != 0 || value < low || value > high) {
        std::fprintf(stderr, "rmwrite: %s takes %lu to %lu\n", option, low, high);
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    rmwrite::SampleFileOptions options;
    const char* out = nullptr;
    const char* kind = nullptr;
    for (int i = 1; i < argc; ++i) {
        unsigned long value = 0;
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--frames") == 0 && hasValue) {
            if (!Number("--frames", argv[++i], 1, 100000, value)) return 2;
            options.frameCount = uint32_t(value);
        } else if (std::strcmp(argv[i], "--pack") == 0 && hasValue) {
            if (!Number("--pack", argv[++i], 1, 255, value)) return 2;
            options.framesPerPacket = uint32_t(value);
        } else if (std::strcmp(argv[i], "--piece") == 0 && hasValue) {
            if (!Number("--piece", argv[++i], 64, 60000, value)) return 2;
            options.maxPiece = size_t(value);
        } else if (std::strcmp(argv[i], "--lose") == 0 && hasValue) {
            if (!Number("--lose", argv[++i], 2, 100000, value)) return 2;
            options.loseEveryVideoPacket = uint32_t(value);
        } else if (std::strcmp(argv[i], "--kind") == 0 && hasValue) {
            kind = argv[++i];
        } else if (out == nullptr) {
            out = argv[i];
        } else {
            out = nullptr;
            break;
        }
    }
    if (out == nullptr) {
        std::fprintf(stderr, "usage: rmwrite OUT.rm [--frames N] [--pack N] [--piece BYTES] [--lose N]\n"
                             "       rmwrite OUT.rm --kind rv30|rv40|cook|atrc|sipr|28_8\n");
        return 2;
    }
    try {
        rmwrite::SampleFileFacts facts;
        const std::vector<uint8_t> bytes =
            kind != nullptr ? rmwrite::MakeKindFile(kind) : rmwrite::MakeSampleFile(options, &facts);
        std::ofstream file(out, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!file) {
            std::fprintf(stderr, "rmwrite: cannot write %s\n", out);
            return 1;
        }
        if (kind != nullptr) {
            std::printf("rmwrite: %s: %zu bytes, one %s stream\n", out, bytes.size(), kind);
            return 0;
        }
        std::printf("rmwrite: %s: %zu bytes, %zu video frames in %u packets, %u audio super-blocks in %u packets\n", out,
                    bytes.size(), facts.frameWidths.size(), facts.videoPackets, facts.superBlocks, facts.audioPackets);
        if (facts.videoPacketsLost > 0) std::printf("rmwrite: %u video packets left out\n", facts.videoPacketsLost);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "rmwrite: %s\n", error.what());
        return 1;
    }
    return 0;
}
