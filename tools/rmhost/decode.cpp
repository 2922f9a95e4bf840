// SPDX-License-Identifier: LGPL-2.1-or-later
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
#include "tools/rmhost/frame_accounting.h"
#include "tools/rmhost/host_error.h"
#include "tools/rmhost/output_file.h"
#include "tools/rmhost/plugin_library.h"
#include "tools/rmhost/progress_line.h"
#include "tools/rmhost/spooled_input.h"
#include "tools/rmhost/stream_session.h"
#include "tools/rmhost/timeline_plan.h"

namespace rmhost {
namespace {

// The sample only points at the bytes, so their owner must stay unchanged until DecodeSample has
// returned.
InputSample Sample(const uint8_t* bytes, size_t size, uint32_t timeMs, bool sync) {
    InputSample sample{};
    // Milliseconds become units of 100 ns: 40 ms gives 400000. The widening comes before the
    // multiplication, because a 32-bit product would wrap from 429497 ms on, a little over seven
    // minutes.
    sample.timestamp = int64_t(timeMs) * 10000;
    sample.buffer = bytes;
    sample.dataStart = 0;
    // The cast cannot overflow for an assembled frame: its payload is at most 128 * 65535 =
    // 8388480 bytes, and its segment table adds at most 1 + 8 * 128 = 1025.
    sample.dataEnd = int32_t(size);
    sample.flags = sync ? kSampleSyncFlag : 0;
    return sample;
}

std::string Name(const DecodeOptions& o) { return IsStandardInput(o.input) ? "standard input" : o.input.u8string(); }

// Hands a video decoder's pictures on, noting the time of each: the frames that gave none are
// told apart by them at the end.
class TimedPictures final : public OutputSink {
public:
    explicit TimedPictures(OutputSink& inner) : inner_(inner) {}
    void Take(const void* output) override {
        // Picture times are the codec's milliseconds times 10,000.
        timesMs.push_back(uint32_t(static_cast<const VideoPicture*>(output)->time / 10000));
        inner_.Take(output);
    }
    std::vector<uint32_t> timesMs;

private:
    OutputSink& inner_;
};

// The packet that ends a video stream: one segment at offset 0 and no payload. Decoders that
// hold pictures back give them up for it; the others give nothing and start afresh.
constexpr uint8_t kEndOfStreamPacket[9] = {0, 1, 0, 0, 0, 0, 0, 0, 0};

// Video packets whose pieces contradict themselves are reported one by one up to this many; a
// file made of nothing else would otherwise bury the summary.
constexpr uint32_t kShownPieceFaults = 20;

// The input opened and its headers read: the one parse of the file. Damage behind the packets is
// reported, not fatal.
rm::RmFile OpenInput(const DecodeOptions& o, std::FILE* messages) {
    try {
        rm::RmFile file = IsStandardInput(o.input) ? rm::RmFile::Open(SpoolStandardInput()) : rm::RmFile::OpenPath(o.input);
        if (messages != nullptr) {
            for (const std::string& note : file.Notes()) std::fprintf(messages, "rmhost: %s: %s\n", Name(o).c_str(), note.c_str());
        }
        return file;
    } catch (const rm::RmError& error) {
        throw HostError(Name(o) + ": " + error.what());
    }
}

// Refused before anything is opened for writing: an output that is the input file, or two
// outputs that are one file, whatever their spelling.
void CheckOutputs(const DecodeOptions& o) {
    // Standard input is read whole before any output is opened: no output can overwrite it.
    const std::optional<FileIdentity> input =
        IsStandardInput(o.input) ? std::nullopt : std::optional<FileIdentity>(CheckInputFile(o.input));
    const struct {
        const std::filesystem::path& path;
        const char* option;
    } outputs[] = {{o.videoOut, "--video"}, {o.audioOut, "--audio"}, {o.pngOut, "--png"}};
    for (size_t a = 0; a < 3; ++a) {
        const auto& output = outputs[a];
        if (output.path.empty() || IsStandardOutput(output.path)) continue;
        if (input) RefuseOverwritingInput(*input, o.input, output.path, output.option);
        for (size_t b = a + 1; b < 3; ++b) {
            if (outputs[b].path.empty() || IsStandardOutput(outputs[b].path) || !SameFile(output.path, outputs[b].path)) continue;
            throw HostError(std::string("two outputs name the same file: ") + output.option + " " + output.path.u8string() +
                            " and " + outputs[b].option + " " + outputs[b].path.u8string() + "; nothing was written");
        }
    }
}

// The streams to decode: the first video and the first audio stream the outputs ask for, with
// their headers read (a damaged header refuses the file).
struct Streams {
    // The stream pointers inside the sessions refer to entries of the RmFile's stream list, so the
    // RmFile must outlive this object. A header optional is set only for a stream that was chosen.
    StreamSession video, audio;
    std::optional<rm::VideoHeader> videoHeader;
    std::optional<rm::AudioHeader> audioHeader;
};

bool VideoAsked(const DecodeOptions& o) { return !o.videoOut.empty() || !o.pngOut.empty(); }
bool AudioAsked(const DecodeOptions& o) { return !o.audioOut.empty(); }

Streams ChooseStreams(const rm::RmFile& file, const DecodeOptions& o) {
    // With no output named, both kinds are wanted: the file is decoded just for its summary.
    // Otherwise a kind is wanted only when one of its outputs is.
    const bool anyOutput = VideoAsked(o) || AudioAsked(o);
    const bool wantVideo = !anyOutput || VideoAsked(o);
    const bool wantAudio = !anyOutput || AudioAsked(o);
    Streams s;
    try {
        for (const rm::MediaProperties& stream : file.Streams()) {
            const rm::StreamKind kind = rm::KindOf(stream);
            // The null test makes the first stream of a kind win. Later ones are not parsed at
            // all, so a damaged header in a second video stream does not refuse the file.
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
    // Video is entered once even when both of its outputs were asked for, under --video if that is
    // present. The list therefore holds at most two entries, video before audio, and the message
    // below relies on that.
    if (VideoAsked(o) && s.video.stream == nullptr) lacking.push_back(!o.videoOut.empty() ? "--video" : "--png");
    if (AudioAsked(o) && s.audio.stream == nullptr) lacking.push_back("--audio");
    if (!lacking.empty()) {
        const bool both = lacking.size() == 2;
        throw HostError(Name(o) + ": the file has no " + (both ? std::string("video or audio") : lacking[0] == "--audio" ? "audio" : "video") +
                        " stream for " + lacking[0] + (both ? " and " + lacking[1] : std::string()) + "; nothing was written");
    }
    // Reached with both pointers null only when no output was named, since a missing stream that
    // an output needs has already thrown above.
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
        summary.declaredFrameRate = s.videoHeader->frameRate;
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

// The outputs' frame rate, from the plan; a declared rate beyond any video's is damage.
void ApplyRate(const RateChoice& rate, const DecodeOptions& o, std::FILE* messages, DecodeSummary& summary) {
    summary.frameRate = rate.perSecond;
    summary.frameRateFromTimes = rate.fromTimes;
    summary.frameRateDamaged = rate.declaredDamaged && summary.decodedVideo;
    if (summary.frameRateDamaged && messages != nullptr) {
        std::fprintf(messages, "rmhost: %s: the video stream declares %.3f frames per second, more than any video has: a damaged "
                     "field; the pictures follow the packet times (%.3f per second)\n",
                     Name(o).c_str(), summary.declaredFrameRate, rate.perSecond);
    }
}

void ReportRegion(std::FILE* messages, ProgressLine& line, const DecodeOptions& o, const rm::DamagedRegion& region) {
    if (messages == nullptr) return;
    // The progress line has to be interrupted before anything is printed, or the message would run
    // into it.
    line.Interrupt();
    // A length of 0 means that no bytes of the container were skipped, as with a fault inside a
    // video packet, so the count is left out of the text.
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
    // Both streams are checked before throwing, so one error can name both. A stream with no
    // assembled frame or no audio packet is not judged here, because its decoder was never given
    // anything.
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

// One pass over the packets of the chosen streams, in file order: each fed to its decoder, the
// outputs drained into the sinks.
class PacketPump {
public:
    PacketPump(const rm::RmFile& file, Streams& s, const DecodeOptions& o, std::FILE* messages, DecodeSummary& summary,
               const TimelinePlan& plan)
        : file_(file), s_(s), o_(o), messages_(messages), summary_(summary), plan_(plan),
          pictures_(o, summary, messages), timedPictures_(pictures_), sound_(o, summary, messages),
          rows_(!s.audioHeader || s.audioHeader->IsAacFamily() || !s.audioHeader->IsInterleaved() ? 1u
                                                                                                  : s.audioHeader->subPacketH),
          line_(o.quiet ? nullptr : messages, o.progressOnConsole, file.Properties().durationMs) {}

    void Run() {
        for (const rm::DamagedRegion& region : file_.TrailingDamage()) ReportRegion(messages_, line_, o_, region);
        rm::PacketReader reader(file_, [&](const rm::DamagedRegion& region) { ReportRegion(messages_, line_, o_, region); });
        rm::Packet packet;
        try {
            while (reader.Next(packet)) Take(packet);
        } catch (const rm::RmError& error) {
            throw HostError(Name(o_) + ": " + error.what() + " (after " + std::to_string(summary_.packetsRead) + " packets)");
        }
        Finish(reader);
    }

private:
    void Take(const rm::Packet& packet) {
        if (summary_.packetsRead == 0) summary_.firstPacketMs = summary_.lastPacketMs = packet.timeMs;
        summary_.firstPacketMs = std::min(summary_.firstPacketMs, packet.timeMs);
        summary_.lastPacketMs = std::max(summary_.lastPacketMs, packet.timeMs);
        ++summary_.packetsRead;
        line_.Update(summary_.packetsRead, packet.timeMs);
        const bool video = s_.video.stream != nullptr && packet.streamNumber == s_.video.stream->streamNumber;
        const bool audio = s_.audio.stream != nullptr && packet.streamNumber == s_.audio.stream->streamNumber;
        if ((video || audio) && !summary_.timelineStarted) {
            summary_.timelineStarted = true;
            summary_.timelineStart = int64_t(packet.timeMs) * 10000;
        }
        if (video) {
            TakeVideo(packet);
        } else if (audio) {
            summary_.audioReach = Reach(plan_.audioReachMs, summary_.audioPackets);
            ++summary_.audioPackets;
            const InputSample sample = Sample(packet.payload, packet.payloadSize, packet.timeMs, rows_.Next(packet.keyframe));
            summary_.lastAudioAnswer = s_.audio.decoder->Row().DecodeSample(s_.audio.decoder->get(), &sample);
            Drain(*s_.audio.decoder, sound_);
        } else {
            ++summary_.otherPackets;
        }
    }

    void TakeVideo(const rm::Packet& packet) {
        ++summary_.videoPackets;
        frames_.clear();
        const std::string fault = assembler_.AddPacket(packet.payload, packet.payloadSize, packet.timeMs, packet.keyframe, frames_);
        if (!fault.empty() && ++summary_.damagedVideoPackets <= kShownPieceFaults) {
            const bool last = summary_.damagedVideoPackets == kShownPieceFaults;
            ReportRegion(messages_, line_, o_,
                         {packet.offset, 0,
                          "the video packet at " + std::to_string(packet.timeMs) + " ms: " + fault + "; the rest of it is dropped" +
                              (last ? " (further damaged video packets are only counted)" : "")});
        }
        for (const rm::VideoFrame& frame : frames_) {
            summary_.videoReach = Reach(plan_.videoReachMs, summary_.framesAssembled);
            ++summary_.framesAssembled;
            const InputSample sample = Sample(frame.packet.data(), frame.packet.size(), frame.timeMs, frame.keyframe);
            summary_.lastVideoAnswer = s_.video.decoder->Row().DecodeSample(s_.video.decoder->get(), &sample);
            // The plug-in answers 0 for a frame it did not take; the frames taken that give no
            // picture are told apart at the end.
            const bool gave = Drain(*s_.video.decoder, timedPictures_) > 0;
            if (summary_.lastVideoAnswer <= 0) ++summary_.framesRefused;
            else fed_.push_back({frame.timeMs, frame.keyframe, gave});
        }
    }

    // The plan's reach for the n-th frame or packet; a stream read further than planned (the
    // file grew) is held to the last planned reach.
    static int64_t Reach(const std::vector<uint32_t>& reachMs, uint32_t n) {
        if (reachMs.empty()) return 0;
        return int64_t(reachMs[std::min<size_t>(n, reachMs.size() - 1)]) * 10000;
    }

    void Finish(const rm::PacketReader& reader) {
        assembler_.Finish();
        summary_.framesDropped = assembler_.DroppedFrames();
        summary_.damage = reader.Damage();
        for (const rm::DamagedRegion& region : file_.TrailingDamage()) {
            ++summary_.damage.regions;
            summary_.damage.bytesSkipped += region.length;
        }
        if (s_.video.stream != nullptr) EndVideo();
        if (summary_.Damaged() && summary_.videoPackets + summary_.audioPackets == 0) {
            throw HostError(Name(o_) + ": the file is damaged and no intact packet of its streams could be decoded");
        }
        RefuseSilentStreams(s_, o_, summary_);
        pictures_.Finish();
        if (summary_.framesRefused > 0) Say(std::to_string(summary_.framesRefused) + " of " + std::to_string(summary_.framesAssembled) +
                                            " frames were refused by the decoder (DecodeSample answered 0)");
        if (summary_.framesCodecRefused > 0) {
            Say(std::to_string(summary_.framesCodecRefused) + " of " + std::to_string(summary_.framesAssembled) +
                " frames gave no picture: the codec refused them");
        }
        if (summary_.framesDropped > 0) Say(std::to_string(summary_.framesDropped) + " frames dropped, pieces of them missing or contradicting");
        pictures_.Commit();
        sound_.Commit();
    }

    // After the last frame, the end packet drains the decoder; then the frames that gave no
    // picture are told apart.
    void EndVideo() {
        if (fed_.empty()) return;
        // At the latest frame time (with B pictures not the last frame's): the held picture's.
        const auto latest = std::max_element(fed_.begin(), fed_.end(),
                                             [](const FedFrame& a, const FedFrame& b) { return a.timeMs < b.timeMs; });
        const InputSample end = Sample(kEndOfStreamPacket, sizeof kEndOfStreamPacket, latest->timeMs, false);
        s_.video.decoder->Row().DecodeSample(s_.video.decoder->get(), &end);
        const bool drained = Drain(*s_.video.decoder, timedPictures_) > 0;
        const FramesWithoutPicture without = AccountFrames(fed_, std::move(timedPictures_.timesMs), drained);
        summary_.picturesHeldBack = without.heldBack;
        summary_.framesDroppedAtSizeChange = without.droppedAtSizeChange;
        summary_.framesCodecRefused = without.refused;
    }

    void Say(const std::string& text) {
        if (messages_ == nullptr) return;
        line_.Interrupt();
        std::fprintf(messages_, "rmhost: %s: %s: %s\n", Name(o_).c_str(),
                     StreamLabel(*s_.video.stream, s_.videoHeader->codecFourcc).c_str(), text.c_str());
    }

    const rm::RmFile& file_;
    Streams& s_;
    const DecodeOptions& o_;
    std::FILE* messages_;
    DecodeSummary& summary_;
    const TimelinePlan& plan_;
    VideoSink pictures_;
    TimedPictures timedPictures_;
    AudioSink sound_;
    rm::VideoFrameAssembler assembler_;
    std::vector<rm::VideoFrame> frames_;
    rm::AudioRowSync rows_;
    ProgressLine line_;
    std::vector<FedFrame> fed_;  // the frames the decoder took
};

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
    const TimelinePlan plan = PlanTimeline(file, session.video.stream, session.audio.stream,
                                           session.videoHeader ? session.videoHeader->frameRate : 0);
    OpenDecoders(session, plugin, o, messages, summary);
    ApplyRate(plan.rate, o, messages, summary);
    PacketPump(file, session, o, messages, summary, plan).Run();
    return summary;
}

}  // namespace rmhost
