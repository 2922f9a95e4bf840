// Memory a video decoder holds, measured in this process with GetProcessMemoryInfo: resident
// bytes (working set) and committed bytes (pagefile usage) just before CreateDecoder, after it,
// after a few pictures were decoded (and rescaled where the decoded size is not the declared
// one), and after ReleaseDecoder. The codec is the stand-in video library placed in a private
// codec folder; one stream of each case is opened and released first, so that the figures hold
// only what the measured decoder takes.
// Usage: video_memory_bench.exe
#include <windows.h>
#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "plugin/entry_points.h"
#include "plugin/fourcc.h"
#include "plugin/host_records.h"
#include "tests/standins/video/video_standin_control.h"
#include "tests/support/codec_test_env.h"
#include "tests/support/standin_host.h"

namespace {

struct Figures {
    double resident;   // bytes
    double committed;  // bytes
};

Figures Measure() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return {double(counters.WorkingSetSize), double(counters.PagefileUsage)};
}

void PutBigEndian(std::vector<uint8_t>& bytes, size_t offset, uint32_t value, int width) {
    for (int i = 0; i < width; ++i) bytes[offset + i] = uint8_t(value >> (8 * (width - 1 - i)));
}

// A RealVideo stream header as the container stores it.
std::vector<uint8_t> Header(uint32_t codedFourcc, uint16_t codedWidth, uint16_t codedHeight, uint32_t subFormat,
                            uint32_t version, const std::vector<uint8_t>& extraSizes) {
    std::vector<uint8_t> bytes(48, 0);
    PutBigEndian(bytes, 0, 48, 4);
    std::memcpy(&bytes[4], "VIDO", 4);
    for (int i = 0; i < 4; ++i) bytes[8 + i] = uint8_t(codedFourcc >> (8 * i));
    PutBigEndian(bytes, 12, codedWidth, 2);
    PutBigEndian(bytes, 14, codedHeight, 2);
    PutBigEndian(bytes, 16, 12, 2);
    PutBigEndian(bytes, 26, subFormat, 4);
    PutBigEndian(bytes, 30, version, 4);
    for (size_t i = 0; i < extraSizes.size() && i < 14; ++i) bytes[34 + i] = extraSizes[i];
    return bytes;
}

struct Case {
    const char* name;
    uint32_t fourcc;
    int32_t width, height;  // declared
    std::vector<uint8_t> header;
    uint32_t decodedWidth, decodedHeight;  // what the stand-in delivers
};

double MiB(double bytes) { return bytes / (1024.0 * 1024.0); }

}  // namespace

int main() {
    testenv::PrivateClassesRoot root;
    testenv::TempFolder folder;
    PlacedStandin standin;
    if (!standin.Place(root, folder, u"video_standin_rv20.dll", u"drvc.dll")) {
        std::printf("video_memory_bench: the stand-in video library does not load\n");
        return 1;
    }
    const Case cases[] = {
        {"RV40 1920x1080, no size list", fourcc::RV40, 1920, 1080, Header(fourcc::RV40, 1920, 1080, 0, 0x40000000, {}),
         1920, 1080},
        {"RV40 1920x1080, pictures at 1280x720", fourcc::RV40, 1920, 1080,
         Header(fourcc::RV40, 1920, 1080, 0, 0x40000000, {}), 1280, 720},
        {"RV40 declared 20000x1, coded 1x20000", fourcc::RV40, 20000, 1,
         Header(fourcc::RV40, 1, 20000, 0, 0x40000000, {}), 1, 20000},
        {"RV30 640x480, size list 320x240 and 1016x720", fourcc::RV30, 640, 480,
         Header(fourcc::RV30, 640, 480, 2u << 16, 0x30000000, {80, 60, 254, 180}), 1016, 720},
    };
    std::printf("video_memory_bench: MiB held by one decoder (resident = working set, committed = pagefile usage),\n"
                "relative to the moment before CreateDecoder\n");
    std::printf("%-46s %17s %17s %17s\n", "", "after Create", "after 3 pictures", "after Release");
    std::printf("%-46s %8s %8s %8s %8s %8s %8s\n", "case", "resident", "commit", "resident", "commit", "resident",
                "commit");
    int failures = 0;
    for (const Case& c : cases) {
        videostandin::Settings settings = videostandin::DefaultSettings();
        settings.decodedWidth = c.decodedWidth;
        settings.decodedHeight = c.decodedHeight;
        standin.Configure(settings);
        StreamFormat format{};
        format.kind = kKindVideo;
        format.fourcc = c.fourcc;
        format.width = c.width;
        format.height = c.height;
        format.frameRate = 25.0;
        const CodecConfig config = ConfigOf(c.header);
        std::vector<uint8_t> packet(64, 0x11);
        packet[0] = 0;
        Figures figures[4];
        bool opened = true;
        for (int pass = 0; pass < 2 && opened; ++pass) {  // the first pass only warms up
            figures[0] = Measure();
            RMVBDecoder* handle = CreateDecoder(&format, &config);
            if (handle == nullptr) {
                opened = false;
                break;
            }
            figures[1] = Measure();
            int pictures = 0;
            for (int i = 0; i < 3; ++i) {
                FeedPacket(handle, packet, 400000 * i, 0);
                if (GetDecodedOutput(handle) != nullptr) ++pictures;
            }
            figures[2] = Measure();
            ReleaseDecoder(handle);
            figures[3] = Measure();
            if (pictures != 3 && pass == 1) {
                std::printf("%-46s only %d of 3 pictures came out\n", c.name, pictures);
                ++failures;
            }
        }
        if (!opened) {
            std::printf("%-46s CreateDecoder failed\n", c.name);
            ++failures;
            continue;
        }
        std::printf("%-46s", c.name);
        for (int k = 1; k < 4; ++k) {
            std::printf(" %8.2f %8.2f", MiB(figures[k].resident - figures[0].resident),
                        MiB(figures[k].committed - figures[0].committed));
        }
        std::printf("\n");
    }
    return failures == 0 ? 0 : 1;
}
