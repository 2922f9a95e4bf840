// rmwrite OUT.rm [--frames N]: writes the sample RealMedia file the demo decodes (sample
// formats, not the codec vendor's); N pictures at 10 per second (default 30), the tone as long.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <fstream>

#include "tools/rmwrite/sample_file.h"

int main(int argc, char** argv) {
    rmwrite::SampleFileOptions options;
    const char* out = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            char* end = nullptr;
            const unsigned long frames = std::strtoul(argv[++i], &end, 10);
            if (*end != 0 || frames < 1 || frames > 100000) {
                std::fprintf(stderr, "rmwrite: --frames takes 1 to 100000\n");
                return 2;
            }
            options.frameCount = uint32_t(frames);
        } else if (out == nullptr) {
            out = argv[i];
        } else {
            out = nullptr;
            break;
        }
    }
    if (out == nullptr) {
        std::fprintf(stderr, "usage: rmwrite OUT.rm [--frames N]\n");
        return 2;
    }
    try {
        rmwrite::SampleFileFacts facts;
        const std::vector<uint8_t> bytes = rmwrite::MakeSampleFile(options, &facts);
        std::ofstream file(out, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!file) {
            std::fprintf(stderr, "rmwrite: cannot write %s\n", out);
            return 1;
        }
        std::printf("rmwrite: %s: %zu bytes, %zu video frames in %u packets, %u audio super-blocks in %u packets\n", out,
                    bytes.size(), facts.frameWidths.size(), facts.videoPackets, facts.superBlocks, facts.audioPackets);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "rmwrite: %s\n", error.what());
        return 1;
    }
    return 0;
}
