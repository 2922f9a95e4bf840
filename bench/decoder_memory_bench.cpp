// SPDX-License-Identifier: LGPL-2.1-or-later
// Memory a decoder holds, measured in this process: resident bytes (the working set of
// GetProcessMemoryInfo) and committed private bytes (summed with VirtualQuery) just before CreateDecoder, after it, after a
// few packets were decoded (pictures rescaled where the decoded size is not the declared one),
// and after ReleaseDecoder. The codecs are the stand-in libraries placed in a private codec
// folder; one stream of each case is opened and released first, so that the figures hold only
// what the measured decoder takes. Given a codec folder and RealMedia files, it measures instead
// the video stream of each file, all its frames, through the plug-in and the libraries of that
// folder (tools/bench_memory.sh writes the files and passes the open codec libraries).
// Usage: decoder_memory_bench.exe [CODECS_FOLDER FILE.rm...]
#include <windows.h>
#include <psapi.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

#include "plugin/entry_points.h"
#include "common/fourcc.h"
#include "common/host_records.h"
#include "tests/audio/audio_header_builder.h"
#include "tests/standins/video/video_standin_control.h"
#include "tests/support/codec_test_env.h"
#include "tests/support/process_resources.h"
#include "tests/support/standin_host.h"
#include "tests/video/video_header_builder.h"
#include "tools/rm/packet_reader.h"
#include "tools/rm/rm_file.h"
#include "tools/rm/stream_headers.h"
#include "tools/rm/video_frames.h"

namespace {

struct Figures {
    double resident;   // bytes
    double committed;  // bytes
};

Figures Measure() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
    return {double(counters.WorkingSetSize), double(testenv::PrivateCommittedBytes())};
}

// A RealVideo stream header as the container stores it.
std::vector<uint8_t> Header(uint32_t codedFourcc, uint16_t codedWidth, uint16_t codedHeight, uint32_t subFormat,
                            uint32_t version, const std::vector<uint8_t>& extraSizes) {
    HeaderFields fields;
    fields.codedFourcc = codedFourcc;
    fields.codedWidth = codedWidth;
    fields.codedHeight = codedHeight;
    fields.subFormat = subFormat;
    fields.version = version;
    for (size_t i = 0; i < extraSizes.size() && i < sizeof fields.extraSizes; ++i) fields.extraSizes[i] = extraSizes[i];
    return BuildHeader(fields);
}

struct Case {
    const char* name;
    uint32_t fourcc;
    int32_t width, height;  // declared
    std::vector<uint8_t> header;
    uint32_t decodedWidth, decodedHeight;  // what the stand-in delivers
};

double MiB(double bytes) { return bytes / (1024.0 * 1024.0); }

// Opens the stream twice (the first pass warms up), feeds each packet with GetDecodedOutput
// until null after it, and prints the figures of the second pass; the outputs of that pass, or
// -1 when the stream did not open.
int MeasureStream(const char* name, const StreamFormat& format, const CodecConfig& config,
                  const std::vector<std::vector<uint8_t>>& packets, double* committedAfterPackets = nullptr) {
    Figures figures[4];
    int outputs = 0;
    for (int pass = 0; pass < 2; ++pass) {
        figures[0] = Measure();
        RMVBDecoder* handle = CreateDecoder(&format, &config);
        if (handle == nullptr) {
            std::printf("%-46s CreateDecoder failed\n", name);
            return -1;
        }
        figures[1] = Measure();
        outputs = 0;
        for (size_t i = 0; i < packets.size(); ++i) {
            FeedPacket(handle, packets[i], int64_t(400000 * i), i == 0 ? kSampleSyncFlag : 0);
            while (GetDecodedOutput(handle) != nullptr) ++outputs;
        }
        figures[2] = Measure();
        if (committedAfterPackets != nullptr) *committedAfterPackets = figures[2].committed;
        ReleaseDecoder(handle);
        figures[3] = Measure();
    }
    std::printf("%-46s", name);
    for (int k = 1; k < 4; ++k) {
        std::printf(" %8.2f %8.2f", MiB(figures[k].resident - figures[0].resident),
                    MiB(figures[k].committed - figures[0].committed));
    }
    std::printf("\n");
    return outputs;
}

void PrintColumns(const char* kind) {
    std::printf("%-46s %17s %17s %17s\n", "", "after Create", "after packets", "after Release");
    std::printf("%-46s %8s %8s %8s %8s %8s %8s\n", kind, "resident", "commit", "resident", "commit", "resident",
                "commit");
}

std::u16string Wide(const char* text) {
    std::u16string wide;
    for (; *text != 0; ++text) wide.push_back(char16_t(uint8_t(*text)));
    return wide;
}

// The first video stream of a file through the plug-in, with the codec libraries of the folder
// the private HKEY_CLASSES_ROOT names; false when the file cannot be read.
bool MeasureFile(const char* path) {
    std::vector<uint8_t> header;
    rm::VideoHeader video{};
    std::vector<std::vector<uint8_t>> frames;
    try {
        const rm::RmFile file = rm::RmFile::OpenPath(Wide(path));
        const rm::MediaProperties* stream = nullptr;
        for (const rm::MediaProperties& s : file.Streams()) {
            if (stream == nullptr && rm::KindOf(s) == rm::StreamKind::Video) stream = &s;
        }
        if (stream == nullptr) return false;
        header = rm::CodecHeaderOf(*stream);
        video = rm::ParseVideoHeader(header);
        rm::PacketReader reader(file);
        rm::VideoFrameAssembler assembler;
        rm::Packet packet;
        std::vector<rm::VideoFrame> assembled;
        while (reader.Next(packet)) {
            if (packet.streamNumber != stream->streamNumber) continue;
            assembled.clear();
            assembler.AddPacket(packet.payload, packet.payloadSize, packet.timeMs, packet.keyframe, assembled);
            for (rm::VideoFrame& frame : assembled) frames.push_back(std::move(frame.packet));
        }
    } catch (const std::exception& error) {
        std::printf("%s: %s\n", path, error.what());
        return false;
    }
    char name[128];
    std::snprintf(name, sizeof name, "%.4s %ux%u, %zu frames", reinterpret_cast<const char*>(&video.codecFourcc),
                  video.width, video.height, frames.size());
    StreamFormat format = VideoFormat(video.codecFourcc, video.width, video.height);
    format.frameRate = video.frameRate;
    // The whole process's commit while the decoder holds its pictures: what a host pays, the
    // heap that the first pass grew included.
    double committed = double(testenv::PrivateCommittedBytes());
    const int pictures = MeasureStream(name, format, ConfigOf(header), frames, &committed);
    if (pictures >= 0) std::printf("%-46s %d pictures out\n", "", pictures);
    std::printf("%-46s process committed after the packets: %.2f MiB\n", "", MiB(committed));
    return true;
}

int MeasureFiles(int argc, char** argv) {
    testenv::PrivateClassesRoot root;
    std::u16string folder = Wide(argv[1]);
    if (!folder.empty() && folder.back() != u'\\') folder.push_back(u'\\');
    root.SetFolder(kRealNetworksCodecsKey, folder);
    std::printf("decoder_memory_bench: MiB held by the decoder of each file's video stream (resident =\n"
                "working set, commit = private MEM_COMMIT regions from VirtualQuery), relative to the\n"
                "moment before CreateDecoder; codec libraries from %s\n", argv[1]);
    PrintColumns("video (every frame of the file)");
    int failures = 0;
    for (int i = 2; i < argc; ++i) {
        if (!MeasureFile(argv[i])) ++failures;
    }
    return failures == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 3) return MeasureFiles(argc, argv);
    testenv::PrivateClassesRoot root;
    testenv::TempFolder folder;
    PlacedStandin standin;
    PlacedStandin audioStandin;
    if (!audioStandin.Place(root, folder, u"audio_standin_full.dll", u"COOK.dll") ||
        !standin.Place(root, folder, u"video_standin_rv20.dll", u"drvc.dll")) {
        std::printf("decoder_memory_bench: the stand-in codec libraries do not load\n");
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
    std::printf("decoder_memory_bench: MiB held by one decoder (resident = working set, commit = private\n"
                "MEM_COMMIT regions from VirtualQuery), relative to the moment before CreateDecoder\n");
    PrintColumns("video (3 packets)");
    int failures = 0;
    for (const Case& c : cases) {
        videostandin::Settings settings = videostandin::DefaultSettings();
        settings.decodedWidth = c.decodedWidth;
        settings.decodedHeight = c.decodedHeight;
        standin.Configure(settings);
        const StreamFormat format = VideoFormat(c.fourcc, c.width, c.height);
        std::vector<uint8_t> packet(64, 0x11);
        packet[0] = 0;
        const int pictures = MeasureStream(c.name, format, ConfigOf(c.header), {packet, packet, packet});
        if (pictures != 3) {
            if (pictures >= 0) std::printf("%-46s only %d of 3 pictures came out\n", c.name, pictures);
            ++failures;
        }
    }

    // Audio: the assembly buffer grows with the rows that arrive, up to two super-blocks; the PCM
    // buffer holds a second of the stream's format.
    struct AudioCase {
        const char* name;
        uint16_t rows;
        int32_t frameSize;
        uint16_t subPacketSize;
        int32_t sampleRate, channels, bitsPerSample;
        bool opens;  // false: a format no codec produces, refused by CreateDecoder
    };
    const AudioCase audioCases[] = {
        {"COOK 16 x 372, sub-packets of 93", 16, 372, 93, 44100, 2, 16, true},
        {"COOK 65535 x 4000 (2 x 250 MiB buffer)", 65535, 4000, 1000, 44100, 2, 16, true},
        {"COOK 65535 x 4000, sub-packets of 3000", 65535, 4000, 3000, 44100, 2, 16, true},
        {"COOK 384000 Hz, 8 channels, 32 bits", 16, 372, 93, 384000, 8, 32, true},
        {"COOK 65535 Hz, 1 channel, 32767 bits", 16, 372, 93, 65535, 1, 32767, false},
    };
    std::printf("\n");
    PrintColumns("audio (one packet of a frame)");
    for (const AudioCase& c : audioCases) {
        AudioHeaderFields fields;
        fields.subPacketCount = c.rows;
        fields.codedFrameSize = c.frameSize;
        fields.subPacketSize = c.subPacketSize;
        const std::vector<uint8_t> header = BuildAudioHeader(fields);
        const StreamFormat format = AudioFormat(fourcc::COOK, c.sampleRate, c.channels, c.bitsPerSample);
        const bool opened =
            MeasureStream(c.name, format, ConfigOf(header), {std::vector<uint8_t>(size_t(c.frameSize), 0x21)}) >= 0;
        if (opened != c.opens) {
            if (opened) std::printf("%-46s opened, though no codec produces this format\n", c.name);
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}
