// decode: a RealMedia file through the plug-in's catalogue entry points, exactly as a host drives
// it (CreateDecoder, DecodeSample, GetDecodedOutput until null, ReleaseDecoder), into Y4M, WAV
// and one PNG. A damaged or truncated file gives what is intact in it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>

#include "tools/rm/packet_reader.h"

namespace rmhost {

struct DecodeOptions {
    std::filesystem::path input;
    std::filesystem::path videoOut;  // empty: no Y4M
    std::filesystem::path audioOut;  // empty: no WAV
    std::filesystem::path pngOut;    // empty: no PNG
    uint32_t pngFrame = 0;           // index of the picture to save, from 0
    std::filesystem::path codecs;    // empty: the plug-in's own search
    std::filesystem::path plugin;    // empty: rmvbdec.dll beside the tool
    bool quiet = false;              // no progress line
    bool progressOnConsole = false;  // the progress stream is a console: rewrite one line
};

struct DecodeSummary {
    uint32_t packetsRead = 0, videoPackets = 0, audioPackets = 0, otherPackets = 0;
    uint32_t framesAssembled = 0, framesDropped = 0;
    uint32_t damagedVideoPackets = 0;  // pieces that contradicted themselves
    uint32_t pictures = 0, picturesWritten = 0;
    uint64_t pcmBytes = 0;
    uint32_t audioBlocks = 0, audioBlocksRefused = 0;  // refused: not written, the format changed
    int32_t width = 0, height = 0;
    double frameRate = 0;
    uint32_t firstPacketMs = 0, lastPacketMs = 0;  // the smallest and largest packet times
    int64_t firstPictureTime = 0, lastPictureEnd = 0;  // 100-ns units
    int64_t firstAudioTime = 0, lastAudioEnd = 0;
    bool pngWritten = false;
    bool decodedVideo = false, decodedAudio = false;
    rm::DamageTotals damage;  // of the packet lists and the chunks behind them

    bool Damaged() const { return damage.regions > 0 || damagedVideoPackets > 0; }
};

// The exit status for a decode that ran to its end: 0 for a clean file, 2 for one decoded with
// damage. (1, for a file refused or nothing decodable, is a HostError's.)
constexpr int kExitClean = 0;
constexpr int kExitFailed = 1;
constexpr int kExitDamaged = 2;
inline int ExitStatus(const DecodeSummary& summary) { return summary.Damaged() ? kExitDamaged : kExitClean; }

// Throws HostError (with the message for the user) for a file that is not RealMedia, one whose
// headers are damaged, one with damage and no intact packet of the chosen streams, a stream no
// catalogue row serves, or a codec library that cannot be found or refuses the stream. Each
// damaged region, and other trouble met on the way, is reported once on `messages` (null: not
// at all), which also carries the progress line unless the options say quiet.
DecodeSummary RunDecode(const DecodeOptions& options, std::FILE* messages);
void PrintSummary(const DecodeSummary& summary, const DecodeOptions& options, std::FILE* out);

}  // namespace rmhost
