#include "tools/rmhost/decode.h"

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plugin/fourcc.h"
#include "tools/rm/audio_rows.h"
#include "tools/rm/packet_reader.h"
#include "tools/rm/rm_error.h"
#include "tools/rm/rm_file.h"
#include "tools/rm/stream_headers.h"
#include "tools/rm/video_frames.h"
#include "tools/rmhost/codecs_override.h"
#include "tools/rmhost/host_error.h"
#include "tools/rmhost/plugin_library.h"
#include "tools/rmhost/png_writer.h"
#include "tools/rmhost/progress_line.h"
#include "tools/rmhost/stream_session.h"
#include "tools/rmhost/text.h"
#include "tools/rmhost/wav_writer.h"
#include "tools/rmhost/y4m_writer.h"

namespace rmhost {
namespace {

InputSample Sample(const std::vector<uint8_t>& bytes, uint32_t timeMs, bool sync) {
    InputSample sample{};
    sample.timestamp = int64_t(timeMs) * 10000;
    sample.buffer = bytes.data();
    sample.dataStart = 0;
    sample.dataEnd = int32_t(bytes.size());
    sample.flags = sync ? kSampleSyncFlag : 0;
    return sample;
}

}  // namespace

DecodeSummary RunDecode(const DecodeOptions& o, std::FILE* progress) {
    DecodeSummary summary;
    std::optional<rm::RmFile> file;
    try {
        file.emplace(rm::RmFile::OpenPath(o.input));
    } catch (const rm::RmError& error) {
        throw HostError(o.input.u8string() + ": " + error.what());
    }

    // Every packet header first, so a truncated or damaged file is refused before any output.
    try {
        rm::PacketReader check(*file);
        rm::Packet header;
        while (check.Next(header, false)) {
        }
    } catch (const rm::RmError& error) {
        throw HostError(o.input.u8string() + ": " + error.what());
    }

    const bool anyOutput = !o.videoOut.empty() || !o.audioOut.empty() || !o.pngOut.empty();
    const bool wantVideo = !anyOutput || !o.videoOut.empty() || !o.pngOut.empty();
    const bool wantAudio = !anyOutput || !o.audioOut.empty();
    StreamSession videoPick, audioPick;
    std::optional<rm::VideoHeader> videoHeader;
    std::optional<rm::AudioHeader> audioHeader;
    try {
        for (const rm::MediaProperties& stream : file->Streams()) {
            const rm::StreamKind kind = rm::KindOf(stream);
            if (kind == rm::StreamKind::Video && wantVideo && videoPick.stream == nullptr) {
                videoPick.stream = &stream;
                videoPick.header = rm::CodecHeaderOf(stream);
                videoHeader = rm::ParseVideoHeader(videoPick.header);
            } else if (kind == rm::StreamKind::Audio && wantAudio && audioPick.stream == nullptr) {
                audioPick.stream = &stream;
                audioPick.header = rm::CodecHeaderOf(stream);
                audioHeader = rm::ParseAudioHeader(audioPick.header);
            }
        }
    } catch (const rm::RmError& error) {
        throw HostError(o.input.u8string() + ": " + error.what());
    }
    if ((!o.videoOut.empty() || !o.pngOut.empty()) && videoPick.stream == nullptr) {
        throw HostError(o.input.u8string() + ": the file has no video stream");
    }
    if (!o.audioOut.empty() && audioPick.stream == nullptr) {
        throw HostError(o.input.u8string() + ": the file has no audio stream");
    }
    if (videoPick.stream == nullptr && audioPick.stream == nullptr) {
        throw HostError(o.input.u8string() + ": the file has no video or audio stream");
    }

    std::unique_ptr<CodecsFolderOverride> codecs;
    if (!o.codecs.empty()) codecs = std::make_unique<CodecsFolderOverride>(o.codecs);
    PluginLibrary plugin(o.plugin.empty() ? DefaultPluginPath() : o.plugin);
    // The decoders are released before the plug-in is unloaded: they are declared after it.
    StreamSession video = std::move(videoPick), audio = std::move(audioPick);

    std::unique_ptr<Y4mWriter> y4m;
    if (video.stream != nullptr) {
        video.format.width = videoHeader->width;
        video.format.height = videoHeader->height;
        video.format.frameRate = videoHeader->frameRate;
        summary.width = videoHeader->width;
        summary.height = videoHeader->height;
        summary.frameRate = videoHeader->frameRate < 0.01 ? 25.0 : videoHeader->frameRate;
        OpenStream(video, plugin, videoHeader->codecFourcc, kKindVideo);
        summary.decodedVideo = true;
        if (!o.videoOut.empty()) y4m = std::make_unique<Y4mWriter>(o.videoOut, summary.width, summary.height, summary.frameRate);
    }
    std::unique_ptr<WavWriter> wav;
    std::optional<rm::AudioRowSync> rows;
    if (audio.stream != nullptr) {
        audio.format.sampleRate = int32_t(audioHeader->sampleRate);
        audio.format.channels = audioHeader->channels;
        audio.format.bitsPerSample = audioHeader->sampleSize;
        OpenStream(audio, plugin, audioHeader->codecFourcc, kKindAudio);
        summary.decodedAudio = true;
        rows.emplace(audioHeader->IsAacFamily() || !audioHeader->IsInterleaved() ? 1u : audioHeader->subPacketH);
        if (!o.audioOut.empty()) wav = std::make_unique<WavWriter>(o.audioOut);
    }

    rm::PacketReader reader(*file);
    rm::VideoFrameAssembler assembler;
    rm::Packet packet;
    std::vector<rm::VideoFrame> frames;
    ProgressLine line(o.quiet ? nullptr : progress, o.progressOnConsole, file->Properties().durationMs);
    bool firstPacket = true;
    try {
        while (reader.Next(packet)) {
            ++summary.packetsRead;
            if (firstPacket) summary.firstPacketMs = packet.timeMs;
            firstPacket = false;
            summary.lastPacketMs = packet.timeMs;
            line.Update(summary.packetsRead, packet.timeMs);
            if (video.stream != nullptr && packet.streamNumber == video.stream->streamNumber) {
                ++summary.videoPackets;
                frames.clear();
                assembler.AddPacket(packet.payload.data(), packet.payload.size(), packet.timeMs, packet.keyframe, frames);
                for (const rm::VideoFrame& frame : frames) {
                    ++summary.framesAssembled;
                    const InputSample sample = Sample(frame.packet, frame.timeMs, frame.keyframe);
                    const DecoderInfo& row = video.decoder->Row();
                    row.DecodeSample(video.decoder->get(), &sample);
                    while (void* output = row.GetDecodedOutput(video.decoder->get())) {
                        const auto& picture = *static_cast<const VideoPicture*>(output);
                        if (summary.pictures == 0) summary.firstPictureTime = picture.time;
                        summary.lastPictureEnd = picture.time + picture.duration;
                        if (y4m && y4m->Write(picture)) ++summary.picturesWritten;
                        if (!o.pngOut.empty() && summary.pictures == o.pngFrame) {
                            WritePicturePng(o.pngOut, picture);
                            summary.pngWritten = true;
                        }
                        ++summary.pictures;
                    }
                }
            } else if (audio.stream != nullptr && packet.streamNumber == audio.stream->streamNumber) {
                ++summary.audioPackets;
                const InputSample sample = Sample(packet.payload, packet.timeMs, rows->Next(packet.keyframe));
                const DecoderInfo& row = audio.decoder->Row();
                row.DecodeSample(audio.decoder->get(), &sample);
                while (void* output = row.GetDecodedOutput(audio.decoder->get())) {
                    const auto& block = *static_cast<const AudioBlock*>(output);
                    if (summary.audioBlocks == 0) summary.firstAudioTime = block.time;
                    summary.lastAudioEnd = block.time + block.duration;
                    ++summary.audioBlocks;
                    summary.pcmBytes += uint32_t(block.pcmBytes > 0 ? block.pcmBytes : 0);
                    if (wav) wav->Write(block);
                }
            } else {
                ++summary.otherPackets;
            }
        }
    } catch (const rm::RmError& error) {
        throw HostError(o.input.u8string() + ": " + error.what() + " (after " + std::to_string(summary.packetsRead) +
                        " packets)");
    }
    summary.framesDropped = assembler.DroppedFrames();
    if (wav) wav->Finish();
    if (!o.pngOut.empty() && !summary.pngWritten) {
        throw HostError("--frame " + std::to_string(o.pngFrame) + ": only " + std::to_string(summary.pictures) +
                        " pictures were decoded, no PNG written");
    }
    return summary;
}

}  // namespace rmhost
