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
#include "tools/rmhost/host_error.h"
#include "tools/rmhost/plugin_library.h"
#include "tools/rmhost/progress_line.h"
#include "tools/rmhost/stream_session.h"
#include "video/frame_rate.h"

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

// Check the file: its chunks and headers. Damage behind the packets is reported, not fatal.
rm::RmFile CheckFile(const DecodeOptions& o) {
    try {
        return rm::RmFile::OpenPath(o.input);
    } catch (const rm::RmError& error) {
        throw HostError(Name(o) + ": " + error.what());
    }
}

// The streams to decode: the first video and the first audio stream the outputs ask for, with
// their headers read (a damaged header refuses the file).
struct Streams {
    StreamSession video, audio;
    std::optional<rm::VideoHeader> videoHeader;
    std::optional<rm::AudioHeader> audioHeader;
};

Streams ChooseStreams(const rm::RmFile& file, const DecodeOptions& o) {
    const bool anyOutput = !o.videoOut.empty() || !o.audioOut.empty() || !o.pngOut.empty();
    const bool wantVideo = !anyOutput || !o.videoOut.empty() || !o.pngOut.empty();
    const bool wantAudio = !anyOutput || !o.audioOut.empty();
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
    if ((!o.videoOut.empty() || !o.pngOut.empty()) && s.video.stream == nullptr) {
        throw HostError(Name(o) + ": the file has no video stream");
    }
    if (!o.audioOut.empty() && s.audio.stream == nullptr) throw HostError(Name(o) + ": the file has no audio stream");
    if (s.video.stream == nullptr && s.audio.stream == nullptr) {
        throw HostError(Name(o) + ": the file has no video or audio stream");
    }
    return s;
}

// Open the decoders through the catalogue rows, with the stream formats a host declares.
void OpenDecoders(Streams& s, const PluginLibrary& plugin, DecodeSummary& summary) {
    if (s.video.stream != nullptr) {
        s.video.format.width = s.videoHeader->width;
        s.video.format.height = s.videoHeader->height;
        s.video.format.frameRate = s.videoHeader->frameRate;
        summary.width = s.videoHeader->width;
        summary.height = s.videoHeader->height;
        summary.frameRate = StreamFrameRate(s.videoHeader->frameRate);
        OpenStream(s.video, plugin, s.videoHeader->codecFourcc, kKindVideo);
        summary.decodedVideo = true;
    }
    if (s.audio.stream != nullptr) {
        s.audio.format.sampleRate = int32_t(s.audioHeader->sampleRate);
        s.audio.format.channels = s.audioHeader->channels;
        s.audio.format.bitsPerSample = s.audioHeader->sampleSize;
        OpenStream(s.audio, plugin, s.audioHeader->codecFourcc, kKindAudio);
        summary.decodedAudio = true;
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

// Pump every packet of the chosen streams through their decoders, in file order, and drain
// their outputs into the sinks.
void PumpPackets(const rm::RmFile& file, Streams& s, const DecodeOptions& o, std::FILE* messages,
                 DecodeSummary& summary) {
    VideoSink pictures(o, summary);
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
            if (s.video.stream != nullptr && packet.streamNumber == s.video.stream->streamNumber) {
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
                    s.video.decoder->Row().DecodeSample(s.video.decoder->get(), &sample);
                    Drain(*s.video.decoder, pictures);
                }
            } else if (s.audio.stream != nullptr && packet.streamNumber == s.audio.stream->streamNumber) {
                ++summary.audioPackets;
                const InputSample sample = Sample(packet.payload, packet.payloadSize, packet.timeMs, rows.Next(packet.keyframe));
                s.audio.decoder->Row().DecodeSample(s.audio.decoder->get(), &sample);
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
    sound.Finish();
    if (summary.Damaged() && summary.videoPackets + summary.audioPackets == 0) {
        throw HostError(Name(o) + ": the file is damaged and no intact packet of its streams could be decoded");
    }
    pictures.Finish();
}

}  // namespace

DecodeSummary RunDecode(const DecodeOptions& o, std::FILE* messages) {
    DecodeSummary summary;
    const rm::RmFile file = CheckFile(o);
    Streams streams = ChooseStreams(file, o);

    std::unique_ptr<CodecsFolderOverride> codecs;
    if (!o.codecs.empty()) codecs = std::make_unique<CodecsFolderOverride>(o.codecs);
    PluginLibrary plugin(o.plugin.empty() ? DefaultPluginPath() : o.plugin);
    // The decoders are released before the plug-in is unloaded: they are declared after it.
    Streams session = std::move(streams);
    OpenDecoders(session, plugin, summary);
    PumpPackets(file, session, o, messages, summary);
    return summary;
}

}  // namespace rmhost
