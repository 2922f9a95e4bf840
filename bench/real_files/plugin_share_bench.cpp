// SPDX-License-Identifier: LGPL-2.1-or-later
// The plug-in's own share of a real decode: the video frames of a file, read and reassembled
// once, fed in interleaved rounds (a) through the plug-in's catalogue entry points, as a host
// does, and (b) straight to the codec library's Init and Transform, as the plug-in itself calls
// them. Prints the median and spread of each and how much more (a) takes.
// Usage: plugin_share_bench FILE.rm CODECS_FOLDER [ROUNDS [TARGET_PERCENT]]   (the plug-in beside
// the program; the target only labels the figure, 5 % unless given)
#include <windows.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include "bench/bench_stats.h"
#include "codeclib/codec_exports.h"
#include "codeclib/platform.h"
#include "platform/win32_handles.h"
#include "common/fourcc.h"
#include "tools/rm/packet_reader.h"
#include "tools/rm/rm_file.h"
#include "tools/rm/stream_headers.h"
#include "tools/rm/video_frames.h"
#include "tools/rmhost/codecs_override.h"
#include "tools/rmhost/host_error.h"
#include "tools/rmhost/stream_session.h"
#include "codecapi/video_codec_api.h"
#include "video/video_codec_exports.h"
#include "video/video_library_names.h"
#include "video/video_stream_header.h"

using namespace rmvb;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// `stream` is a pointer taken from `file.Streams()`, not a copy, so the `RmFile` has to outlive
// this struct; `main` keeps both for all the rounds. The header and the frames are owned here.
struct VideoStream {
    const rm::MediaProperties* stream = nullptr;
    std::vector<uint8_t> header;
    rm::VideoHeader parsed{};
    std::vector<rm::VideoFrame> frames;
};

// Takes the first video stream and throws when there is none. Reading and reassembly finish here,
// before a clock starts, so neither timed path pays for them.
VideoStream ReadFrames(const rm::RmFile& file) {
    VideoStream v;
    for (const rm::MediaProperties& stream : file.Streams()) {
        if (rm::KindOf(stream) == rm::StreamKind::Video) {
            v.stream = &stream;
            break;
        }
    }
    if (v.stream == nullptr) throw rmhost::HostError("the file has no video stream");
    v.header = rm::CodecHeaderOf(*v.stream);
    v.parsed = rm::ParseVideoHeader(v.header);
    rm::PacketReader reader(file);
    rm::VideoFrameAssembler assembler;
    rm::Packet packet;
    std::vector<rm::VideoFrame> frames;
    while (reader.Next(packet)) {
        // Packets of other streams are dropped, so the assembler is fed a single stream.
        if (packet.streamNumber != v.stream->streamNumber) continue;
        // Emptied for each packet, so that frames already moved into `v.frames` on an earlier pass
        // cannot be collected again.
        frames.clear();
        assembler.AddPacket(packet.payload, packet.payloadSize, packet.timeMs, packet.keyframe, frames);
        for (rm::VideoFrame& frame : frames) v.frames.push_back(std::move(frame));
    }
    return v;
}

// (a): every frame through the plug-in, every output taken.
double ThroughPlugin(const VideoStream& v, const rmhost::PluginLibrary& plugin, uint32_t& pictures) {
    rmhost::StreamSession session;
    session.stream = v.stream;
    session.header = v.header;
    session.format.width = v.parsed.width;
    session.format.height = v.parsed.height;
    session.format.frameRate = v.parsed.frameRate;
    // The span runs from before `OpenStream` until after the decoder is reset, so opening and
    // closing count along with decoding. The plug-in itself was loaded by `main`, outside the
    // span.
    const Clock::time_point start = Clock::now();
    rmhost::OpenStream(session, plugin, v.parsed.codecFourcc, kKindVideo);
    const DecoderInfo& row = session.decoder->Row();
    pictures = 0;
    for (const rm::VideoFrame& frame : v.frames) {
        InputSample sample{};
        // Milliseconds become units of 100 ns. The widening comes first because ten minutes,
        // 600000 ms, gives 6000000000, which no longer fits in 32 bits.
        sample.timestamp = int64_t(frame.timeMs) * 10000;
        sample.buffer = frame.packet.data();
        sample.dataEnd = int32_t(frame.packet.size());
        sample.flags = frame.keyframe ? kSampleSyncFlag : 0;
        // The result is not looked at; outputs are drained until null, so a sample may add no
        // picture, one or several to the count.
        row.DecodeSample(session.decoder->get(), &sample);
        while (row.GetDecodedOutput(session.decoder->get()) != nullptr) ++pictures;
    }
    session.decoder.reset();
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// (b): the same frames straight to the library, into one picture buffer.
double Direct(const VideoStream& v, const fs::path& library, uint32_t& pictures) {
    // Loading the library, resolving its exports, `init` and `release` all fall inside the span.
    // The unload does not: `module` is destroyed only after the return value has been computed.
    const Clock::time_point start = Clock::now();
    win32::UniqueLibrary module(LoadLibraryW(library.c_str()));
    if (!module) throw rmhost::HostError("cannot load " + library.u8string());
    ResolvedExport resolved[kVideoExportCount];
    ResolveExports(reinterpret_cast<platform::Module>(module.get()), kVideoCodecExports, kVideoExportCount, resolved);
    // Has to pass before the addresses below are cast and called.
    if (!ExportsComplete(kVideoCodecExports, kVideoExportCount, resolved)) throw rmhost::HostError("entry points missing");
    const auto init = reinterpret_cast<VideoInitFn>(resolved[kVideoInit].address);
    const auto transform = reinterpret_cast<VideoTransformFn>(resolved[kVideoTransform].address);
    const auto release = reinterpret_cast<VideoFreeFn>(resolved[kVideoFree].address);
    const VideoHeaderCopy copy = MakeVideoHeaderCopy(v.header.data(), int32_t(v.header.size()));
    const VideoInitRecord record = BuildVideoInitRecord(ReadVideoStreamHeader(copy));
    void* instance = nullptr;
    if (init(&record, &instance) < 0) throw rmhost::HostError("the library refused the stream");
    // One luma byte per pixel plus two quarter-size chroma planes: 640 x 480 takes 460800 bytes.
    // Each frame overwrites the same buffer, and the pixels are never examined.
    std::vector<uint8_t> picture(size_t(v.parsed.width) * v.parsed.height * 3 / 2);
    pictures = 0;
    for (const rm::VideoFrame& frame : v.frames) {
        const uint8_t* data = frame.packet.data();
        TransformInput input{};
        input.segmentCountMinusOne = data[0];
        input.segmentTable = data + 1;
        // The packet starts with one count byte, then 8 bytes per segment, then the payload. As
        // the count is stored minus one, a first byte of 2 means three segments and 1 + 3 * 8 = 25
        // bytes, which is 8 * 2 + 9.
        const size_t headerBytes = 8 * size_t(data[0]) + 9;
        input.payloadLength = uint32_t(frame.packet.size() - headerBytes);
        input.timeMs = frame.timeMs;
        TransformOutput output{};
        // A frame that fails or yields no picture is left uncounted and the loop goes on, so the
        // two printed picture counts can be compared.
        if (transform(data + headerBytes, picture.data(), &input, &output, instance) >= 0 &&
            (output.pictureFlags & kPictureProduced) != 0) {
            ++pictures;
        }
    }
    // Must come before `module` goes out of scope, since `release` is code inside that library.
    release(instance);
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Quantiles 0 and 1 are the smallest and largest round; with a single round all three figures are
// equal.
void PrintFigures(const char* label, const std::vector<double>& seconds) {
    std::printf("  %-22s median %8.3f s  (min %.3f, max %.3f)\n", label, Quantile(seconds, 0.5), Quantile(seconds, 0),
                Quantile(seconds, 1));
}

}  // namespace

// Exits with 2 on missing arguments and 1 on an exception. A missed target does not change the
// exit code.
int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: plugin_share_bench FILE.rm CODECS_FOLDER [ROUNDS]\n");
        return 2;
    }
    // `_wtoi` gives 0 for text that is not a number; the lower bound turns that into one round, so
    // the quantiles always have a value to work on.
    const int rounds = argc > 3 ? std::max(1, _wtoi(argv[3])) : 5;
    const int targetPercent = argc > 4 ? std::max(0, _wtoi(argv[4])) : 5;
    try {
        const rm::RmFile file = rm::RmFile::OpenPath(argv[1]);
        const VideoStream v = ReadFrames(file);
        const fs::path codecs = argv[2];
        const fs::path library = codecs / fs::path(std::u16string(VideoLibraryNamesFor(v.parsed.codecFourcc).preferred));
        // Declared before `plugin`, so it is in place when the plug-in loads and is destroyed
        // after it.
        rmhost::CodecsFolderOverride override(codecs);
        rmhost::PluginLibrary plugin(rmhost::DefaultPluginPath());
        std::vector<double> viaPlugin, direct;
        uint32_t picturesA = 0, picturesB = 0;
        // Running both paths in each round spreads a drift in machine speed over both. The picture
        // counts are reset on every call, so those printed belong to the last round.
        for (int r = 0; r < rounds; ++r) {
            viaPlugin.push_back(ThroughPlugin(v, plugin, picturesA));
            direct.push_back(Direct(v, library, picturesB));
        }
        std::printf("%zu video frames, %d x %d; pictures: %u through the plug-in, %u direct; %d interleaved rounds\n",
                    v.frames.size(), v.parsed.width, v.parsed.height, picturesA, picturesB, rounds);
        PrintFigures("through the plug-in", viaPlugin);
        PrintFigures("straight to the library", direct);
        // A ratio of the two medians, not a median of per-round ratios: 2.10 s against 2.00 s
        // prints +5.0 %. Noise can make it negative.
        std::printf("  the plug-in's share: %+.1f %% (medians; target at most +%d %%)\n",
                    100.0 * (Quantile(viaPlugin, 0.5) / Quantile(direct, 0.5) - 1.0), targetPercent);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "plugin_share_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
