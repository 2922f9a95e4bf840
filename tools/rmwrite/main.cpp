// rmwrite OUT.rm: writes the sample RealMedia file the demo decodes (sample formats, not the
// codec vendor's).
#include <cstdio>
#include <exception>
#include <fstream>

#include "tools/rmwrite/sample_file.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: rmwrite OUT.rm\n");
        return 2;
    }
    try {
        rmwrite::SampleFileFacts facts;
        const std::vector<uint8_t> bytes = rmwrite::MakeSampleFile(rmwrite::SampleFileOptions{}, &facts);
        std::ofstream out(argv[1], std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "rmwrite: cannot write %s\n", argv[1]);
            return 1;
        }
        std::printf("rmwrite: %s: %zu bytes, %zu video frames in %u packets, %u audio super-blocks in %u packets\n",
                    argv[1], bytes.size(), facts.frameWidths.size(), facts.videoPackets, facts.superBlocks,
                    facts.audioPackets);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "rmwrite: %s\n", error.what());
        return 1;
    }
    return 0;
}
