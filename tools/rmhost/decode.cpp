#include "tools/rmhost/decode.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/fourcc.h"
#include "tools/rm/audio_rows.h"
#include "tools/rm/rm_error.h"
#include "tools/rm/rm_file.h"
#include "tools/rm/stream_headers.h"
#include "tools/rm/video_frames.h"
#include "tools/rmhost/codecs_override.h"
#include "tools/rmhost/decode_sinks.h"
#include "tools/rmhost/file_identity.h"
#include "tools/rmhost/host_error.h"
#include "tools/rmhost/plugin_library.h"
#include "tools/rmhost/progress_line.h"
#include "tools/rmhost/stream_session.h"
#include "video/frame_rate.h"

using namespace rmvb;

namespace rmhost {
namespace {

InputSample Sample(const uint8_t* bytes, size_t size, uint32_t timeMs, bool sync) {
    InputSample sample{};
    sample.timestamp = int64_t(timeMs) * 10000;
    sample.buffer = bytes;
    sample.dataStart = 0;
    sample.dataEnd = int32_t(size);
    sample.flags = sync ? kSampleSyncFlag : 0;
    return sample;
}

std::string Name(const DecodeOptions& o) { return o.input.u8string(); }

// Video packets whose pieces contradict themselves are reported one by one up to this many; a
// file made of nothing else would otherwise bury the summary.
constexpr uint32_t kShownPieceFaults = 20;

// The input opened and its headers read: the one parse of the file. Damage behind the packets is
// reported, not fatal.
rm::RmFile OpenInput(const DecodeOptions& o, std::FILE* messages) {
    try {
        rm::RmFile file = rm::RmFile::OpenPath(o.input);
        if (messages != nullptr) {
            for (const std::string& note : file.Notes()) std::fprintf(messages, "rmhost: %s: %s\n", Name(o).c_str(), note.c_str());
        }
        return file;
    } catch (const rm::RmError& error) {
        throw HostError(Name(o) + ": " + error.what());
    }
}

// Refused before anything is opened for writing: an output that is the input file, whatever
// its spelling.
void CheckOutputs(const DecodeOptions& o) {
    const FileIdentity input = CheckInputFile(o.input);
    const struct {
        const std::filesystem::path& path;
        const char* option;
    } outputs[] = {{o.videoOut, "--video"}, {o.audioOut, "--audio"}, {o.pngOut, "--png"}};
    for (const auto& output : outputs) {
        if (!output.path.empty() && !IsStandardOutput(output.path)) {
            RefuseOverwritingInput(input, o.input, output.path, output.option);
        }
    }
}

// The streams to decode: the first video and the first audio stream the outputs ask for, with
// their headers read (a damaged header refuses the file).
struct Streams {
    StreamSession video, audio;
    std::optional<rm::VideoHeader> videoHeader;
    std::optional<rm::AudioHeader> audioHeader;
};

bool VideoAsked(const DecodeOptions& o) { return !o.videoOut.empty() || !o.pngOut.empty(); }
bool AudioAsked(const DecodeOptions& o) { return !o.audioOut.empty(); }

Streams ChooseStreams(const rm::RmFile& file, const DecodeOptions& o) {
    const bool anyOutput = VideoAsked(o) || AudioAsked(o);
    const bool wantVideo = !anyOutput || VideoAsked(o);
    const bool wantAudio = !anyOutput || AudioAsked(o);
    Streams s;
    try {
        for (const rm::MediaProperties& stream : file.Streams()) {
            const rm::StreamKind kind = rm::KindOf(stream);
            if (kind == rm::StreamKind::Video && wantVideo && s.video.stream == nullptr) {
                s.video.stream = &stream;
                s.video.header = rm::CodecHeaderOf(stream);
                s.videoHeader = rm::ParseVideoHeader(s.video.header);
            } else if (kind == rm::StreamKind::Audio && wantAudio && s.audio.stream == nullptr) {
                s.audio.stream = &stream;
                s.audio.header = rm::CodecHeaderOf(stream);
                s.audioHeader = rm::ParseAudioHeader(s.audio.header);
            }
        }
    } catch (const rm::RmError& error) {
        throw HostError(Name(o) + ": " + error.what());
    }
    std::vector<std::string> lacking;
    if (VideoAsked(o) && s.video.stream == nullptr) lacking.push_back(!o.videoOut.empty() ? "--video" : "--png");
    if (AudioAsked(o) && s.audio.stream == nullptr) lacking.push_back("--audio");
    if (!lacking.empty()) {
        const bool both = lacking.size() == 2;
        throw HostError(Name(o) + ": the file has no " + (both ? std::string("video or audio") : lacking[0] == "--audio" ? "audio" : "video") +
                        " stream for " + lacking[0] + (both ? " and " + lacking[1] : std::string()) + "; nothing was written");
    }
    if (s.video.stream == nullptr && s.audio.stream == nullptr) {
        throw HostError(Name(o) + ": the file has no video or audio stream");
    }
    return s;
}

// Open the decoders through the catalogue rows, with the stream formats a host declares. With an
// output asked for, only the streams of the outputs are chosen, so a stream that cannot be opened
// is then one whose output was asked for: every such stream is named at once. Without outputs,
// a stream that cannot be opened is left out when the other one can be decoded.
void OpenDecoders(Streams& s, const PluginLibrary& plugin, const DecodeOptions& o, std::FILE* messages,
                  DecodeSummary& summary) {
    std::vector<std::string> failures;
    const auto open = [&](StreamSession& session, uint32_t fourcc, int32_t kind, bool& decoded) {
        try {
            OpenStream(session, plugin, fourcc, kind);
            decoded = true;
        } catch (const HostError& error) {
            failures.push_back(error.what());
            session = StreamSession{};
        }
    };
    if (s.video.stream != nullptr) {
        s.video.format.width = s.videoHeader->width;
        s.video.format.height = s.videoHeader->height;
        s.video.format.frameRate = s.videoHeader->frameRate;
        summary.width = s.videoHeader->width;
        summary.height = s.videoHeader->height;
        summary.frameRate = StreamFrameRate(s.videoHeader->frameRate);
        open(s.video, s.videoHeader->codecFourcc, kKindVideo, summary.decodedVideo);
    }
    if (s.audio.stream != nullptr) {
        s.audio.format.sampleRate = int32_t(s.audioHeader->sampleRate);
        s.audio.format.channels = s.audioHeader->channels;
        s.audio.format.bitsPerSample = s.audioHeader->sampleSize;
        open(s.audio, s.audioHeader->codecFourcc, kKindAudio, summary.decodedAudio);
    }
    if (failures.empty()) return;
    if (VideoAsked(o) || AudioAsked(o) || (!summary.decodedVideo && !summary.decodedAudio)) {
        std::string text;
        for (const std::string& failure : failures) text += (text.empty() ? "" : "\nrmhost: ") + Name(o) + ": " + failure;
        throw HostError(text);
    }
    for (const std::string& failure : failures) {
        summary.streamsLeftOut.push_back(failure);
        if (messages != nullptr) std::fprintf(messages, "rmhost: %s: %s; the stream is left out\n", Name(o).c_str(), failure.c_str());
    }
}

void ReportRegion(std::FILE* messages, ProgressLine& line, const DecodeOptions& o, const rm::DamagedRegion& region) {
    if (messages == nullptr) return;
    line.Interrupt();
    if (region.length > 0) {
        std::fprintf(messages, "rmhost: %s: damage at offset %llu, %llu bytes skipped: %s\n", Name(o).c_str(),
                     static_cast<unsigned long long>(region.offset), static_cast<unsigned long long>(region.length),
                     region.reason.c_str());
    } else {
        std::fprintf(messages, "rmhost: %s: damage at offset %llu: %s\n", Name(o).c_str(),
                     static_cast<unsigned long long>(region.offset), region.reason.c_str());
    }
}

// A stream whose packets all went to its decoder and that gave nothing at all is a failure,
// whatever else decoded: the codec library cannot decode it.
void RefuseSilentStreams(const Streams& s, const DecodeOptions& o, const DecodeSummary& summary) {
    std::string text;
    const auto add = [&](const std::string& failure) { text += (text.empty() ? "" : "\nrmhost: ") + Name(o) + ": " + failure; };
    if (s.video.stream != nullptr && summary.framesAssembled > 0 && summary.pictures == 0) {
        add(StreamLabel(*s.video.stream, s.videoHeader->codecFourcc) + ": all " + std::to_string(summary.framesAssembled) +
            " frames went to the decoder and none gave a picture (DecodeSample answered " +
            std::to_string(summary.lastVideoAnswer) + " to the last); the codec library does not decode this stream");
    }
    if (s.audio.stream != nullptr && summary.audioPackets > 0 && summary.audioBlocks == 0) {
        add(StreamLabel(*s.audio.stream, s.audioHeader->codecFourcc) + ": all " + std::to_string(summary.audioPackets) +
            " packets went to the decoder and no PCM came out (DecodeSample answered " +
            std::to_string(summary.lastAudioAnswer) + " to the last); the codec library does not decode this stream");
    }
    if (!text.empty()) throw HostError(text);
}

// Pump every packet of the chosen streams through their decoders, in file order, and drain
// their outputs into the sinks.
void PumpPackets(const rm::RmFile& file, Streams& s, const DecodeOptions& o, std::FILE* messages,
                 DecodeSummary& summary) {
    VideoSink pictures(o, summary, messages);
    AudioSink sound(o, summary, messages);
    rm::VideoFrameAssembler assembler;
    std::vector<rm::VideoFrame> frames;
    rm::AudioRowSync rows(!s.audioHeader || s.audioHeader->IsAacFamily() || !s.audioHeader->IsInterleaved()
                              ? 1u
                              : s.audioHeader->subPacketH);
    ProgressLine line(o.quiet ? nullptr : messages, o.progressOnConsole, file.Properties().durationMs);
    for (const rm::DamagedRegion& region : file.TrailingDamage()) ReportRegion(messages, line, o, region);
    rm::PacketReader reader(file, [&](const rm::DamagedRegion& region) { ReportRegion(messages, line, o, region); });
    rm::Packet packet;
    try {
        while (reader.Next(packet)) {
            if (summary.packetsRead == 0) summary.firstPacketMs = summary.lastPacketMs = packet.timeMs;
            summary.firstPacketMs = std::min(summary.firstPacketMs, packet.timeMs);
            summary.lastPacketMs = std::max(summary.lastPacketMs, packet.timeMs);
            ++summary.packetsRead;
            line.Update(summary.packetsRead, packet.timeMs);
            const bool video = s.video.stream != nullptr && packet.streamNumber == s.video.stream->streamNumber;
            const bool audio = s.audio.stream != nullptr && packet.streamNumber == s.audio.stream->streamNumber;
            if ((video || audio) && !summary.timelineStarted) {
                summary.timelineStarted = true;
                summary.timelineStart = int64_t(packet.timeMs) * 10000;
            }
            if (video) {
                ++summary.videoPackets;
                frames.clear();
                const std::string fault =
                    assembler.AddPacket(packet.payload, packet.payloadSize, packet.timeMs, packet.keyframe, frames);
                if (!fault.empty() && ++summary.damagedVideoPackets <= kShownPieceFaults) {
                    const bool last = summary.damagedVideoPackets == kShownPieceFaults;
                    ReportRegion(messages, line, o,
                                 {packet.offset, 0,
                                  "the video packet at " + std::to_string(packet.timeMs) + " ms: " + fault +
                                      "; the rest of it is dropped" +
                                      (last ? " (further damaged video packets are only counted)" : "")});
                }
                for (const rm::VideoFrame& frame : frames) {
                    ++summary.framesAssembled;
                    const InputSample sample = Sample(frame.packet.data(), frame.packet.size(), frame.timeMs, frame.keyframe);
                    summary.lastVideoAnswer = s.video.decoder->Row().DecodeSample(s.video.decoder->get(), &sample);
                    Drain(*s.video.decoder, pictures);
                }
            } else if (audio) {
                ++summary.audioPackets;
                const InputSample sample = Sample(packet.payload, packet.payloadSize, packet.timeMs, rows.Next(packet.keyframe));
                summary.lastAudioAnswer = s.audio.decoder->Row().DecodeSample(s.audio.decoder->get(), &sample);
                Drain(*s.audio.decoder, sound);
            } else {
                ++summary.otherPackets;
            }
        }
    } catch (const rm::RmError& error) {
        throw HostError(Name(o) + ": " + error.what() + " (after " + std::to_string(summary.packetsRead) + " packets)");
    }
    assembler.Finish();
    summary.framesDropped = assembler.DroppedFrames();
    summary.damage = reader.Damage();
    for (const rm::DamagedRegion& region : file.TrailingDamage()) {
        ++summary.damage.regions;
        summary.damage.bytesSkipped += region.length;
    }
    summary.framesRefused = summary.framesAssembled > summary.pictures ? summary.framesAssembled - summary.pictures : 0;
    if (summary.Damaged() && summary.videoPackets + summary.audioPackets == 0) {
        throw HostError(Name(o) + ": the file is damaged and no intact packet of its streams could be decoded");
    }
    RefuseSilentStreams(s, o, summary);
    pictures.Finish();
    if (summary.framesRefused > 0 && messages != nullptr) {
        line.Interrupt();
        std::fprintf(messages, "rmhost: %s: %s: %u of %u frames gave no picture (the codec refused them)\n", Name(o).c_str(),
                     StreamLabel(*s.video.stream, s.videoHeader->codecFourcc).c_str(), summary.framesRefused,
                     summary.framesAssembled);
    }
    if (summary.framesDropped > 0 && messages != nullptr) {
        line.Interrupt();
        std::fprintf(messages, "rmhost: %s: %s: %u frames dropped, pieces of them missing or contradicting\n",
                     Name(o).c_str(), StreamLabel(*s.video.stream, s.videoHeader->codecFourcc).c_str(),
                     summary.framesDropped);
    }
    pictures.Commit();
    sound.Commit();
}

}  // namespace

DecodeSummary RunDecode(const DecodeOptions& o, std::FILE* messages) {
    DecodeSummary summary;
    CheckOutputs(o);
    const rm::RmFile file = OpenInput(o, messages);
    Streams streams = ChooseStreams(file, o);

    std::unique_ptr<CodecsFolderOverride> codecs;
    if (!o.codecs.empty()) codecs = std::make_unique<CodecsFolderOverride>(o.codecs);
    PluginLibrary plugin(o.plugin.empty() ? DefaultPluginPath() : o.plugin);
    // The decoders are released before the plug-in is unloaded: they are declared after it.
    Streams session = std::move(streams);
    OpenDecoders(session, plugin, o, messages, summary);
    PumpPackets(file, session, o, messages, summary);
    return summary;
}

}  // namespace rmhost
