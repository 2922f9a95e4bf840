// SPDX-License-Identifier: LGPL-2.1-or-later
// decode: a RealMedia file through the plug-in's catalogue entry points, exactly as a host drives
// it (CreateDecoder, DecodeSample, GetDecodedOutput until null, ReleaseDecoder), into Y4M, WAV
// and one PNG. A damaged or truncated file gives what is intact in it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/rm/packet_reader.h"

namespace rmhost {

struct DecodeOptions {
    std::filesystem::path input;
    std::filesystem::path videoOut;  // empty: no Y4M; "-": standard output (likewise below)
    std::filesystem::path audioOut;  // empty: no WAV
    std::filesystem::path pngOut;    // empty: no PNG
    uint32_t pngFrame = 0;           // index of the picture to save, from 0
    std::filesystem::path codecs;    // empty: the plug-in's own search
    std::filesystem::path plugin;    // empty: rmvbdec.dll beside the tool
    bool quiet = false;              // no progress line
    bool progressOnConsole = false;  // the progress stream is a console: rewrite one line
};

// Gaps in the sound up to this long are filled with silence, gaps in the pictures with the
// picture before; a block or picture further ahead has a damaged time.
constexpr int kLongestGapSeconds = 60;
// A gap is filled up to this far (100-ns units) past the time the packets confirm: decoders
// hand pictures out a little after the packets that carried them.
constexpr int64_t kConfirmationSlack = 10000000;

struct DecodeSummary {
    uint32_t packetsRead = 0, videoPackets = 0, audioPackets = 0, otherPackets = 0;
    // Every frame the video packets began is assembled (and fed) or dropped, once.
    uint32_t framesAssembled = 0, framesDropped = 0;
    uint32_t damagedVideoPackets = 0;  // pieces that contradicted themselves
    uint32_t pictures = 0, picturesWritten = 0;
    uint32_t framesRefused = 0;         // DecodeSample answered failure (0): the frame was not taken
    // Frames taken that gave no picture (the end packet has drained the decoder): held back by a
    // decoder that keeps its last picture whatever comes, or dropped by the decoder before a size
    // change, neither of which is damage; or refused by the codec, which is.
    uint32_t picturesHeldBack = 0, framesDroppedAtSizeChange = 0, framesCodecRefused = 0;
    int32_t lastVideoAnswer = 0;        // DecodeSample's answer to the last frame
    uint32_t picturesRepeated = 0;      // a picture missing at its time: the one before again
    uint32_t picturesDropped = 0;       // a picture before its time: its slot was written already
    uint64_t videoSlots = 0;            // pictures on the constant-rate timeline, repeats included
    uint64_t pcmBytes = 0;
    uint32_t audioBlocks = 0, audioBlocksRefused = 0;  // refused: not written, the format changed
    int32_t lastAudioAnswer = 0;
    uint64_t audioSampleFrames = 0;     // on the timeline: decoded and silence
    uint64_t silenceSampleFrames = 0;   // inserted for gaps in the sound
    uint32_t audioTimeJumps = 0;        // blocks whose time lay too far ahead to be a gap
    uint32_t videoTimeJumps = 0;        // pictures whose time lay too far ahead to be a gap
    int32_t sampleRate = 0;             // of the first PCM block
    int32_t width = 0, height = 0;
    double frameRate = 0;               // the outputs' rate
    double declaredFrameRate = 0;       // as the stream header stores it
    bool frameRateFromTimes = false;    // the declared rate was not trusted or the times disagreed
    bool frameRateDamaged = false;      // the declared rate is beyond any video's
    // 100-ns units: how far the packets read so far confirm the stream's times (unbounded for
    // outputs fed without a plan). A gap is filled only up to it.
    int64_t videoReach = INT64_MAX, audioReach = INT64_MAX;
    uint32_t firstPacketMs = 0, lastPacketMs = 0;  // the smallest and largest packet times
    bool timelineStarted = false;
    int64_t timelineStart = 0;  // 100-ns units: the first packet of a chosen stream; the outputs start here
    int64_t firstPictureTime = 0, lastPictureEnd = 0;  // 100-ns units
    int64_t latestPictureTime = INT64_MIN;             // the largest picture time
    int64_t firstAudioTime = 0, lastAudioEnd = 0;
    bool pngWritten = false;
    bool decodedVideo = false, decodedAudio = false;
    std::vector<std::string> streamsLeftOut;  // why each stream that could not be opened was left out
    rm::DamageTotals damage;  // of the packet lists and the chunks behind them

    bool Damaged() const {
        return damage.regions > 0 || damagedVideoPackets > 0 || framesDropped > 0 || framesRefused > 0 || framesCodecRefused > 0 ||
               audioTimeJumps > 0 || videoTimeJumps > 0 || frameRateDamaged || !streamsLeftOut.empty();
    }
    // Seconds on the outputs' timeline, from timelineStart.
    double VideoSeconds() const { return frameRate > 0 ? double(videoSlots) / frameRate : 0; }
    double AudioSeconds() const { return sampleRate > 0 ? double(audioSampleFrames) / sampleRate : 0; }
};

// The exit status for a decode that ran to its end: 0 for a clean file whose every frame gave its
// output, 2 for one decoded with damage (or a stream left out). (1, for a file refused, nothing
// decodable or a stream that gave nothing, is a HostError's.)
constexpr int kExitClean = 0;
constexpr int kExitFailed = 1;
constexpr int kExitDamaged = 2;
inline int ExitStatus(const DecodeSummary& summary) { return summary.Damaged() ? kExitDamaged : kExitClean; }

// Throws HostError (with the message for the user) for an input that cannot be opened, an output
// that names the input, a file that is not RealMedia, one whose headers are damaged, one with
// damage and no intact packet of the chosen streams, a stream whose output was asked for and that
// no catalogue row serves or whose codec library cannot be found or refuses it (all such streams
// named at once), and a stream that was fed whole and gave nothing. The outputs are written under
// temporary names and put in place only when the decode returns. Each
// damaged region, and other trouble met on the way, is reported once on `messages` (null: not
// at all), which also carries the progress line unless the options say quiet.
DecodeSummary RunDecode(const DecodeOptions& options, std::FILE* messages);
void PrintSummary(const DecodeSummary& summary, const DecodeOptions& options, std::FILE* out);

// The slot on a constant-rate timeline of a time (100-ns units) from its start: the nearest.
uint64_t TimelineSlot(int64_t time, int64_t start, double perSecond);

}  // namespace rmhost
