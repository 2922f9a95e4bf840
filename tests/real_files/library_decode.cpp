// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tests/real_files/library_decode.h"

#include <windows.h>

#include "tests/real_files/real_files.h"
#include "tools/rm/packet_reader.h"
#include "tools/rm/stream_headers.h"
#include "tools/rm/video_frames.h"
#include "video/video_codec_api.h"
#include "video/video_stream_header.h"

namespace realfiles {
namespace {

// Decodes a file's video stream by calling the codec library's exports directly, without the
// plug-in, and collects the pictures. DecodeThroughVideoLibrary reads the stream header, loads the
// library, initialises an instance and sends the size list where the stream needs one. Rebuilt
// frames then go through TransformFrame, which appends each picture to the result. The instance
// must be released before VideoLibrary unloads the module its code lives in.
template <typename Fn>
Fn Export(HMODULE library, const char* name) {
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(library, name)));
}

// Owns the loaded module. Copying is deleted because two owners would free the same module twice.
struct VideoLibrary {
    explicit VideoLibrary(const std::filesystem::path& path) : module(LoadLibraryW(path.c_str())) {
        // The function pointers stay null here, as they do for an export that is not found, so
        // Complete() covers both failures.
        if (module == nullptr) return;
        init = Export<VideoInitFn>(module, "RV40toYUV420Init");
        message = Export<VideoCustomMessageFn>(module, "RV40toYUV420CustomMessage");
        transform = Export<VideoTransformFn>(module, "RV40toYUV420Transform");
        release = Export<VideoFreeFn>(module, "RV40toYUV420Free");
    }
    ~VideoLibrary() {
        if (module != nullptr) FreeLibrary(module);
    }
    VideoLibrary(const VideoLibrary&) = delete;
    VideoLibrary& operator=(const VideoLibrary&) = delete;
    bool Complete() const { return init && message && transform && release; }

    HMODULE module;
    VideoInitFn init = nullptr;
    VideoCustomMessageFn message = nullptr;
    VideoTransformFn transform = nullptr;
    VideoFreeFn release = nullptr;
};

// One Transform of a frame in the plug-in's layout; the picture, if one came, joins `out`.
void TransformFrame(const VideoLibrary& library, void* instance, const std::vector<uint8_t>& frame, uint32_t timeMs,
                    std::vector<uint8_t>& buffer, LibraryDecode& out) {
    // The first byte is the segment count minus one, and each segment has an 8-byte entry: a value
    // of 1 means 1 + 2 * 8 = 17 header bytes. The frame must be at least that long, because the
    // payload size is an unsigned difference.
    const uint32_t k = frame[0];
    const size_t headerBytes = 8 * size_t(k) + 9;
    const TransformInput input = {uint32_t(frame.size() - headerBytes), 0, k, frame.data() + 1, 0, timeMs};
    TransformOutput output{};
    // A failed call and a call that yields no picture end the same way: nothing is appended and
    // problem is not changed.
    if (library.transform(frame.data() + headerBytes, buffer.data(), &input, &output, instance) < 0 ||
        (output.pictureFlags & kPictureProduced) == 0) {
        return;
    }
    // The size comes from the decoder's output, not from the declared size. A full Y plane and two
    // quarter planes make 3/2 bytes per pixel, so 320x240 gives 115200.
    const size_t bytes = size_t(output.decodedWidth) * output.decodedHeight * 3 / 2;
    if (bytes > buffer.size()) {
        out.problem += "a picture larger than the buffer\n";
        return;
    }
    out.pictures.insert(out.pictures.end(), buffer.begin(), buffer.begin() + ptrdiff_t(bytes));
}

}  // namespace

// The early returns all come before an instance exists, so they have nothing to release. Once init
// succeeds, control runs straight through to the release at the end.
LibraryDecode DecodeThroughVideoLibrary(const std::filesystem::path& file, bool endOfStream) {
    LibraryDecode out;
    const rm::RmFile rmFile = rm::RmFile::OpenPath(file);
    const rm::MediaProperties* video = nullptr;
    for (const rm::MediaProperties& s : rmFile.Streams()) {
        if (video == nullptr && rm::KindOf(s) == rm::StreamKind::Video) video = &s;
    }
    if (video == nullptr) {
        out.problem = "no video stream";
        return out;
    }
    const rm::MediaProperties& stream = *video;
    const std::vector<uint8_t> header = rm::CodecHeaderOf(stream);
    VideoLibrary library(OpenCodecsFolder() / L"drvc.dll");
    if (!library.Complete() || header.size() < size_t(kVideoHeaderMinBytes)) {
        out.problem = "no library or no stream header";
        return out;
    }
    // The set-up the plug-in makes: the init record, then the size list for older streams.
    const VideoHeaderCopy copy = MakeVideoHeaderCopy(header.data(), int32_t(header.size()));
    const VideoStreamHeader fields = ReadVideoStreamHeader(copy);
    const VideoInitRecord record = BuildVideoInitRecord(fields);
    out.width = fields.codedWidth;
    out.height = fields.codedHeight;
    void* instance = nullptr;
    if (library.init(&record, &instance) < 0) {
        out.problem = "Init refused the stream";
        return out;
    }
    if (NeedsSizeListMessage(fields)) {
        const uint32_t pairs = SizeListPairCount(fields.subFormat);
        // Two values for each pair. The message holds only a pointer to this array, so it has to
        // live until the call returns.
        uint32_t sizes[2 * kMaxSizeListPairs];
        FillSizeList(copy, fields, pairs, sizes);
        const SizeListMessage list{kSizeListMessageId, pairs, sizes};
        // A refusal is noted in problem, but decoding goes on.
        if (library.message(&list, instance) < 0) out.problem += "the size list was refused\n";
    }
    // Two bytes per pixel of the coded size leave room beyond the 3/2 a picture takes: 153600
    // against 115200 at 320x240.
    std::vector<uint8_t> buffer(size_t(2) * out.width * out.height);
    rm::PacketReader reader(rmFile);
    rm::VideoFrameAssembler assembler;
    rm::Packet packet;
    uint32_t lastTime = 0;
    while (reader.Next(packet)) {
        if (packet.streamNumber != stream.streamNumber) continue;
        std::vector<rm::VideoFrame> frames;
        assembler.AddPacket(packet.payload, packet.payloadSize, packet.timeMs, packet.keyframe, frames);
        for (const rm::VideoFrame& frame : frames) {
            TransformFrame(library, instance, frame.packet, frame.timeMs, buffer, out);
            lastTime = frame.timeMs;
            // Counts frames handed over, whether or not a picture came out; the closing packet is
            // not counted.
            ++out.frames;
        }
    }
    // The end of the stream: one segment entry and no payload.
    if (endOfStream) TransformFrame(library, instance, std::vector<uint8_t>(9, 0), lastTime, buffer, out);
    // Has to come before the return, where the library's destructor unloads the module.
    library.release(instance);
    return out;
}

}  // namespace realfiles
