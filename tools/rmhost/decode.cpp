#include "tools/rmhost/decode.h"

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "codeclib/codec_library_search.h"
#include "codeclib/platform.h"
#include "plugin/fourcc.h"
#include "tools/rm/audio_rows.h"
#include "tools/rm/packet_reader.h"
#include "tools/rm/rm_error.h"
#include "tools/rm/rm_file.h"
#include "tools/rm/stream_headers.h"
#include "tools/rm/video_frames.h"
#include "tools/rmhost/codecs_override.h"
#include "tools/rmhost/host_error.h"
#include "tools/rmhost/library_names.h"
#include "tools/rmhost/plugin_library.h"
#include "tools/rmhost/png_writer.h"
#include "tools/rmhost/text.h"
#include "tools/rmhost/wav_writer.h"
#include "tools/rmhost/y4m_writer.h"

namespace rmhost {
namespace {

// One stream on its way through the plug-in.
struct StreamSession {
    const rm::MediaProperties* stream = nullptr;
    std::vector<uint8_t> header;  // stays alive while the decoder is created
    StreamFormat format{};
    CodecConfig config{};
    std::unique_ptr<DecoderHandle> decoder;
};

std::string StreamLabel(const rm::MediaProperties& stream, uint32_t fourcc) {
    return "stream " + std::to_string(stream.streamNumber) + " (" + FourccName(fourcc) + ")";
}

// Why CreateDecoder failed: the search found no library, or the library refused the stream.
[[noreturn]] void ExplainOpenFailure(const rm::MediaProperties& stream, uint32_t fourcc, int32_t kind) {
    const LibraryNames names = CodecLibraryNames(fourcc, kind);
    const std::string label = StreamLabel(stream, fourcc);
    std::string loaded;
    for (const std::u16string& candidate :
         BuildCandidateList(ReadCodecFolders(), names.preferred.c_str(), names.legacy.c_str())) {
        if (platform::Module module = LoadCandidate(candidate)) {
            char path[MAX_PATH + 1] = {};
            const uint32_t length = platform::ModuleFileNameNarrow(module, path, MAX_PATH);
            loaded.assign(path, length < MAX_PATH ? length : MAX_PATH);
            platform::UnloadModule(module);
            break;
        }
    }
    if (loaded.empty()) {
        throw HostError(label + ": codec library not found (" + Utf8(names.preferred) + " or " + Utf8(names.legacy) +
                        "); run `rmhost probe " + FourccName(fourcc) + "` to see where it is looked for");
    }
    throw HostError(label + ": the plug-in could not open the stream with " + loaded +
                    " (the library refused the stream header or lacks entry points); run `rmhost probe " +
                    FourccName(fourcc) + "` for details");
}

void Open(StreamSession& session, const PluginLibrary& plugin, uint32_t fourcc, int32_t kind) {
    const DecoderInfo* row = plugin.FindRow(fourcc);
    if (row == nullptr) {
        throw HostError(StreamLabel(*session.stream, fourcc) + ": no decoder in the plug-in's catalogue serves this fourcc");
    }
    session.format.kind = kind;
    session.format.fourcc = fourcc;
    session.config.data = session.header.data();
    session.config.size = int32_t(session.header.size());
    RMVBDecoder* handle = row->CreateDecoder(&session.format, &session.config);
    if (handle == nullptr) ExplainOpenFailure(*session.stream, fourcc, kind);
    session.decoder = std::make_unique<DecoderHandle>(*row, handle);
}

InputSample Sample(const std::vector<uint8_t>& bytes, uint32_t timeMs, bool sync) {
    InputSample sample{};
    sample.timestamp = int64_t(timeMs) * 10000;
    sample.buffer = bytes.data();
    sample.dataStart = 0;
    sample.dataEnd = int32_t(bytes.size());
    sample.flags = sync ? kSampleSyncFlag : 0;
    return sample;
}

class ProgressLine {
public:
    ProgressLine(std::FILE* out, uint32_t durationMs) : out_(out), durationMs_(durationMs), last_(Clock::now()) {}
    ~ProgressLine() {
        if (shown_) std::fprintf(out_, "\n");
    }
    void Update(uint32_t packets, uint32_t timeMs) {
        if (out_ == nullptr) return;
        const Clock::time_point now = Clock::now();
        if (now - last_ < std::chrono::seconds(1)) return;
        last_ = now;
        shown_ = true;
        std::fprintf(out_, "\rrmhost: %u packets, %.1f s of %.1f s", packets, timeMs / 1000.0, durationMs_ / 1000.0);
        std::fflush(out_);
    }

private:
    using Clock = std::chrono::steady_clock;
    std::FILE* out_;
    uint32_t durationMs_;
    Clock::time_point last_;
    bool shown_ = false;
};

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
        Open(video, plugin, videoHeader->codecFourcc, kKindVideo);
        summary.decodedVideo = true;
        if (!o.videoOut.empty()) y4m = std::make_unique<Y4mWriter>(o.videoOut, summary.width, summary.height, summary.frameRate);
    }
    std::unique_ptr<WavWriter> wav;
    std::optional<rm::AudioRowSync> rows;
    if (audio.stream != nullptr) {
        audio.format.sampleRate = int32_t(audioHeader->sampleRate);
        audio.format.channels = audioHeader->channels;
        audio.format.bitsPerSample = audioHeader->sampleSize;
        Open(audio, plugin, audioHeader->codecFourcc, kKindAudio);
        summary.decodedAudio = true;
        rows.emplace(audioHeader->IsAacFamily() || !audioHeader->IsInterleaved() ? 1u : audioHeader->subPacketH);
        if (!o.audioOut.empty()) wav = std::make_unique<WavWriter>(o.audioOut);
    }

    rm::PacketReader reader(*file);
    rm::VideoFrameAssembler assembler;
    rm::Packet packet;
    std::vector<rm::VideoFrame> frames;
    ProgressLine line(o.quiet ? nullptr : progress, file->Properties().durationMs);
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

void PrintSummary(const DecodeSummary& s, const DecodeOptions& o, std::FILE* out) {
    std::fprintf(out, "packets read: %u (video %u, audio %u, other %u), packet times %.3f s to %.3f s\n", s.packetsRead,
                 s.videoPackets, s.audioPackets, s.otherPackets, s.firstPacketMs / 1000.0, s.lastPacketMs / 1000.0);
    if (s.decodedVideo) {
        std::fprintf(out, "video: %u frames assembled (%u partial dropped), %u pictures out at %dx%d, %.3f fps",
                     s.framesAssembled, s.framesDropped, s.pictures, s.width, s.height, s.frameRate);
        if (s.pictures > 0) {
            std::fprintf(out, ", %.3f s to %.3f s", s.firstPictureTime / 1e7, s.lastPictureEnd / 1e7);
        }
        std::fprintf(out, "\n");
    }
    if (s.decodedAudio) {
        std::fprintf(out, "audio: %u blocks, %llu PCM bytes out", s.audioBlocks, static_cast<unsigned long long>(s.pcmBytes));
        if (s.audioBlocks > 0) std::fprintf(out, ", %.3f s to %.3f s", s.firstAudioTime / 1e7, s.lastAudioEnd / 1e7);
        std::fprintf(out, "\n");
    }
    if (!o.videoOut.empty()) std::fprintf(out, "wrote %s (%u frames)\n", o.videoOut.u8string().c_str(), s.picturesWritten);
    if (!o.audioOut.empty()) std::fprintf(out, "wrote %s\n", o.audioOut.u8string().c_str());
    if (s.pngWritten) std::fprintf(out, "wrote %s (picture %u)\n", o.pngOut.u8string().c_str(), o.pngFrame);
}

}  // namespace rmhost
