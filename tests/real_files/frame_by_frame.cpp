// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tests/real_files/frame_by_frame.h"

#include <cstring>

#include "tests/real_files/real_files.h"
#include "tests/support/codec_test_env.h"
#include "tools/rm/packet_reader.h"
#include "tools/rm/stream_headers.h"
#include "tools/rm/video_frames.h"
#include "tools/rmhost/codecs_override.h"
#include "tools/rmhost/stream_session.h"

namespace realfiles {
namespace {

// Hands one frame to the decoder and collects what comes out, planes row by row.
void Feed(const rmhost::DecoderHandle& decoder, const std::vector<uint8_t>& frame, uint32_t timeMs, FrameByFrame& out) {
    InputSample sample{};
    // Milliseconds to 100 ns units: 40 ms becomes 400000. The cast comes first because a 32-bit
    // product would overflow after 429496 ms, about seven minutes.
    sample.timestamp = int64_t(timeMs) * 10000;
    sample.buffer = frame.data();
    sample.dataEnd = int32_t(frame.size());
    decoder.Row().DecodeSample(decoder.get(), &sample);
    // One frame may yield no picture or several, so the output is drained until null before the
    // next frame goes in.
    while (void* output = decoder.Row().GetDecodedOutput(decoder.get())) {
        const auto* picture = static_cast<const VideoPicture*>(output);
        if (uint32_t(picture->width) != out.width || uint32_t(picture->height) != out.height) {
            out.problem += "a picture not at the declared size\n";
            // Skips both the planes and the time, so that pictures stays a run of equal-sized
            // blocks and times keeps one entry for each of them.
            continue;
        }
        const uint8_t* planes[3] = {picture->planeY, picture->planeU, picture->planeV};
        const int32_t strides[3] = {picture->strideY, picture->strideU, picture->strideV};
        for (int plane = 0; plane < 3; ++plane) {
            // The U and V planes have half the width and height: 320x240 gives 76800 + 2 * 19200 =
            // 115200 bytes.
            const uint32_t w = plane == 0 ? out.width : out.width / 2;
            const uint32_t h = plane == 0 ? out.height : out.height / 2;
            for (uint32_t row = 0; row < h; ++row) {
                // Rows are stepped by the stride but only w bytes are copied, so padding never
                // enters the result. The signed offset also allows a negative stride.
                const uint8_t* at = planes[plane] + ptrdiff_t(row) * strides[plane];
                out.pictures.insert(out.pictures.end(), at, at + w);
            }
        }
        out.times.push_back(picture->time);
    }
}

}  // namespace

// Opens the first video stream through the plug-in, then passes each rebuilt frame to Feed, which
// appends to out. A file without video returns early with problem set.
FrameByFrame DecodeFrameByFrame(const std::filesystem::path& file, bool endOfStream) {
    FrameByFrame out;
    // Declared before the stream's session, so that its decoder is released while the plug-in
    // and the codec folder are still there.
    const std::u16string exeFolder = testenv::ExeFolder();
    const rmhost::CodecsFolderOverride codecs(OpenCodecsFolder());
    const rmhost::PluginLibrary plugin(std::filesystem::path(std::wstring(exeFolder.begin(), exeFolder.end())) /
                                       L"rmvbdec.dll");
    const rm::RmFile rmFile = rm::RmFile::OpenPath(file);
    rmhost::StreamSession session;
    for (const rm::MediaProperties& s : rmFile.Streams()) {
        // Only the pointer is kept, so rmFile must outlive the session's use of it.
        if (session.stream == nullptr && rm::KindOf(s) == rm::StreamKind::Video) session.stream = &s;
    }
    if (session.stream == nullptr) {
        out.problem = "no video stream";
        return out;
    }
    session.header = rm::CodecHeaderOf(*session.stream);
    const rm::VideoHeader header = rm::ParseVideoHeader(session.header);
    session.format.width = header.width;
    session.format.height = header.height;
    session.format.frameRate = header.frameRate;
    out.width = header.width;
    out.height = header.height;
    rmhost::OpenStream(session, plugin, header.codecFourcc, kKindVideo);

    rm::PacketReader reader(rmFile);
    rm::VideoFrameAssembler assembler;
    rm::Packet packet;
    std::vector<rm::VideoFrame> frames;
    while (reader.Next(packet)) {
        if (packet.streamNumber != session.stream->streamNumber) continue;
        // The vector is reused for each packet; emptying it keeps frames of an earlier packet from
        // being fed again.
        frames.clear();
        assembler.AddPacket(packet.payload, packet.payloadSize, packet.timeMs, packet.keyframe, frames);
        for (const rm::VideoFrame& frame : frames) {
            Feed(*session.decoder, frame.packet, frame.timeMs, out);
            out.lastFrameMs = frame.timeMs;
            // Frames may arrive out of time order: times 0, 120, 40, 80 leave lastFrameMs at 80
            // and latestFrameMs at 120.
            if (frame.timeMs > out.latestFrameMs) out.latestFrameMs = frame.timeMs;
        }
    }
    // Nine zero bytes are a count byte of 0 and one 8-byte entry, with no payload after them. The
    // packet carries the last frame's time.
    if (endOfStream) Feed(*session.decoder, std::vector<uint8_t>(9, 0), out.lastFrameMs, out);
    return out;
}

}  // namespace realfiles
