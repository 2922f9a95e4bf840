// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rmhost/decode_sinks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "common/host_records.h"
#include "tools/rmhost/host_error.h"
#include "tools/rmhost/png_writer.h"

namespace rmhost {

uint64_t TimelineSlot(int64_t time, int64_t start, double perSecond) {
    if (time <= start) return 0;
    return uint64_t(std::llround(double(time - start) * perSecond / 1e7));
}

namespace {

// A gap of more than kLongestGapSeconds is a damaged time, not a pause: it is not filled (one
// flipped bit of a packet time would otherwise ask for days of silence or of repeated pictures),
// the output follows what came before it, and the file counts as damaged.
bool DamagedTime(uint64_t slot, uint64_t filled, double perSecond) {
    return slot > filled + uint64_t(std::llround(kLongestGapSeconds * (perSecond > 0 ? perSecond : 0)));
}

// The last slot a gap may be filled to: what the packets behind the output confirm.
uint64_t ConfirmedSlot(int64_t reach, int64_t start, double perSecond) {
    if (reach > INT64_MAX - kConfirmationSlack) return UINT64_MAX;
    return TimelineSlot(reach + kConfirmationSlack, start, perSecond);
}

// Counts the damaged time; the first one of a stream is reported.
void ReportDamagedTime(std::FILE* messages, uint32_t& jumps, const char* output, int64_t time, const std::string& why,
                       const char* notFilled) {
    if (jumps++ == 0 && messages != nullptr) {
        std::fprintf(messages, "rmhost: the %s at %.3f s %s: a damaged time, %s\n", output, time / 1e7, why.c_str(),
                     notFilled);
    }
}

// Why a time `slot` past `filled` is damaged (empty when the gap up to it may be filled).
std::string GapFault(uint64_t slot, uint64_t filled, int64_t reach, const DecodeSummary& s, double perSecond,
                     const char* before) {
    if (DamagedTime(slot, filled, perSecond)) {
        return "lies more than " + std::to_string(kLongestGapSeconds) + " s after the " + before + " before it";
    }
    if (slot > ConfirmedSlot(reach, s.timelineStart, perSecond)) {
        char text[96];
        std::snprintf(text, sizeof text, "is not confirmed by the packets after it (they go on from %.3f s)", reach / 1e7);
        return text;
    }
    return std::string();
}

}  // namespace

uint32_t Drain(const DecoderHandle& decoder, OutputSink& sink) {
    const DecoderInfo& row = decoder.Row();
    uint32_t outputs = 0;
    while (void* output = row.GetDecodedOutput(decoder.get())) {
        sink.Take(output);
        ++outputs;
    }
    return outputs;
}

VideoSink::VideoSink(const DecodeOptions& options, DecodeSummary& summary, std::FILE* messages)
    : options_(options), summary_(summary), messages_(messages) {
    if (!options.videoOut.empty()) y4m_.emplace(options.videoOut, summary.width, summary.height, summary.frameRate);
    if (!options.pngOut.empty()) png_.emplace(options.pngOut);
}

void VideoSink::Take(const void* output) {
    const auto& picture = *static_cast<const VideoPicture*>(output);
    if (summary_.pictures == 0) summary_.firstPictureTime = picture.time;
    summary_.lastPictureEnd = picture.time + picture.duration;
    summary_.latestPictureTime = std::max(summary_.latestPictureTime, picture.time);
    if (png_ && summary_.pictures == options_.pngFrame) {
        WritePicturePng(*png_, picture);
        summary_.pngWritten = true;
    }
    ++summary_.pictures;
    // As a constant-rate writer: a picture before its slot is dropped, one after it comes after
    // the one before repeated (the first picture itself when none came before).
    const uint64_t slot = TimelineSlot(picture.time, summary_.timelineStart, summary_.frameRate);
    if (slot < summary_.videoSlots) {
        ++summary_.picturesDropped;
        return;
    }
    if (slot > summary_.videoSlots) {
        const std::string fault =
            GapFault(slot, summary_.videoSlots, summary_.videoReach, summary_, summary_.frameRate, "pictures");
        if (!fault.empty()) {
            ReportDamagedTime(messages_, summary_.videoTimeJumps, "picture", picture.time, fault, "no pictures repeated");
        } else {
            Fill(picture, slot - summary_.videoSlots);
        }
    }
    ++summary_.videoSlots;
    if (y4m_) {
        if (y4m_->Write(picture)) ++summary_.picturesWritten;
        else y4m_->Repeat();  // a picture of another size keeps its place with the one before
    }
}

void VideoSink::Fill(const VideoPicture& picture, uint64_t missing) {
    summary_.picturesRepeated += uint32_t(missing);
    summary_.videoSlots += missing;
    if (!y4m_) return;
    const bool havePrevious = summary_.picturesWritten > 0;
    for (uint64_t i = 0; i < missing; ++i) {
        if (havePrevious) y4m_->Repeat();
        else y4m_->Write(picture);
    }
}

void VideoSink::Finish() {
    if (png_ && !summary_.pngWritten) {
        throw HostError("--frame " + std::to_string(options_.pngFrame) + ": only " + std::to_string(summary_.pictures) +
                        " pictures were decoded (0 to " + std::to_string(summary_.pictures - 1) +
                        "); nothing was written");
    }
}

void VideoSink::Commit() {
    if (y4m_) y4m_->Commit();
    if (png_) png_->Commit();
}

AudioSink::AudioSink(const DecodeOptions& options, DecodeSummary& summary, std::FILE* messages)
    : summary_(summary), messages_(messages) {
    if (!options.audioOut.empty()) wav_.emplace(options.audioOut);
}

void AudioSink::Take(const void* output) {
    const auto& block = *static_cast<const AudioBlock*>(output);
    const bool first = summary_.audioBlocks == 0;
    if (first) {
        summary_.firstAudioTime = block.time;
        summary_.sampleRate = block.sampleRate;
    }
    summary_.lastAudioEnd = block.time + block.duration;
    ++summary_.audioBlocks;
    summary_.pcmBytes += uint32_t(block.pcmBytes > 0 ? block.pcmBytes : 0);
    const int32_t frameBytes = block.channels * ((block.bitsPerSample + 7) / 8);
    if (wav_ && !wav_->Accept(block)) {
        // A WAV holds one format: the block is left out, and the user hears of it once.
        if (summary_.audioBlocksRefused++ == 0 && messages_ != nullptr) {
            std::fprintf(messages_,
                         "rmhost: the audio block at %.3f s changes the format to %d Hz, %d channel(s), %d bits; "
                         "it and any other such block are left out of the WAV\n",
                         block.time / 1e7, block.sampleRate, block.channels, block.bitsPerSample);
        }
        return;
    }
    const uint64_t frames = frameBytes > 0 && block.pcmBytes > 0 ? uint64_t(block.pcmBytes / frameBytes) : 0;
    // A block that starts later than the sound so far ends leaves a gap: silence, when it is more
    // than half the block (times carry milliseconds, blocks do not end on them).
    const uint64_t slot = TimelineSlot(block.time, summary_.timelineStart, summary_.sampleRate);
    const bool gap = frames > 0 && slot > summary_.audioSampleFrames + frames / 2;
    const std::string fault =
        gap ? GapFault(slot, summary_.audioSampleFrames, summary_.audioReach, summary_, summary_.sampleRate, "sound")
            : std::string();
    if (!fault.empty()) {
        ReportDamagedTime(messages_, summary_.audioTimeJumps, "audio block", block.time, fault, "no silence inserted");
    } else if (gap) {
        const uint64_t missing = slot - summary_.audioSampleFrames;
        if (wav_) wav_->WriteSilence(missing * uint64_t(frameBytes));
        summary_.silenceSampleFrames += missing;
        summary_.audioSampleFrames += missing;
    }
    summary_.audioSampleFrames += frames;
    if (wav_) wav_->Write(block);
}

void AudioSink::Commit() {
    if (wav_) wav_->Commit();
}

}  // namespace rmhost
