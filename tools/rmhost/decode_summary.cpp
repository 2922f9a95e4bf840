// SPDX-License-Identifier: LGPL-2.1-or-later
#include <cstdio>
#include <string>

#include "tools/rmhost/decode.h"
#include "tools/rmhost/output_file.h"

namespace rmhost {
namespace {

// Spells out the "-" path in words; a real path is given as UTF-8.
std::string OutputName(const std::filesystem::path& path) {
    return IsStandardOutput(path) ? std::string("standard output") : path.u8string();
}

}  // namespace

// Each stream's line is built piece by piece: an optional clause starts with its own comma and
// prints only when its count is above zero, and the newline comes last. A new clause must go
// before that newline.
void PrintSummary(const DecodeSummary& s, const DecodeOptions& o, std::FILE* out) {
    // Times in 100-ns units are divided by 1e7 to give seconds, so 25000000 prints as 2.500.
    // Packet times are in milliseconds and are divided by 1000 instead.
    const double start = s.timelineStart / 1e7;
    std::fprintf(out, "packets read: %u (video %u, audio %u, other %u), packet times %.3f s to %.3f s\n", s.packetsRead,
                 s.videoPackets, s.audioPackets, s.otherPackets, s.firstPacketMs / 1000.0, s.lastPacketMs / 1000.0);
    if (s.decodedVideo) {
        // A frame is either assembled or dropped, so the sum is the number begun: 95 assembled and
        // 5 dropped print as 100 frames.
        std::fprintf(out, "video: %u frames (%u assembled, %u dropped), %u pictures out at %dx%d, %.3f fps",
                     s.framesAssembled + s.framesDropped, s.framesAssembled, s.framesDropped, s.pictures, s.width,
                     s.height, s.frameRate);
        if (s.frameRateFromTimes) std::fprintf(out, " (from the packet times; the file declares %.3f)", s.declaredFrameRate);
        if (s.framesRefused > 0) std::fprintf(out, ", %u frames refused by the decoder", s.framesRefused);
        if (s.picturesHeldBack > 0) std::fprintf(out, ", %u held back by the decoder at the end", s.picturesHeldBack);
        if (s.framesCodecRefused > 0) std::fprintf(out, ", %u frames the codec refused", s.framesCodecRefused);
        if (s.framesDroppedAtSizeChange > 0) {
            std::fprintf(out, ", %u dropped by the decoder before a size change", s.framesDroppedAtSizeChange);
        }
        if (s.damagedVideoPackets > 0) std::fprintf(out, ", %u damaged packets", s.damagedVideoPackets);
        if (s.picturesRepeated > 0) std::fprintf(out, ", %u pictures repeated to fill gaps", s.picturesRepeated);
        if (s.picturesDropped > 0) std::fprintf(out, ", %u pictures dropped before their time", s.picturesDropped);
        if (s.videoTimeJumps > 0) std::fprintf(out, ", %u pictures at damaged times", s.videoTimeJumps);
        // The end comes from the slots written, repeats included, and not from the last picture's
        // own time. With a start of 2.5 s, 250 slots at 25 fps print as 2.500 s to 12.500 s.
        if (s.pictures > 0) std::fprintf(out, ", %.3f s to %.3f s", start, start + s.VideoSeconds());
        std::fprintf(out, "\n");
    }
    if (s.decodedAudio) {
        std::fprintf(out, "audio: %u blocks, %llu PCM bytes out", s.audioBlocks, static_cast<unsigned long long>(s.pcmBytes));
        // The rate is also tested because it is the divisor here, and it stays 0 until a first
        // block sets it.
        if (s.silenceSampleFrames > 0 && s.sampleRate > 0) {
            std::fprintf(out, ", %.3f s of silence inserted for gaps", double(s.silenceSampleFrames) / s.sampleRate);
        }
        if (s.audioTimeJumps > 0) std::fprintf(out, ", %u blocks at damaged times", s.audioTimeJumps);
        if (s.audioBlocks > 0) std::fprintf(out, ", %.3f s to %.3f s", start, start + s.AudioSeconds());
        if (s.audioBlocksRefused > 0) std::fprintf(out, ", %u blocks left out of the WAV (format changed)", s.audioBlocksRefused);
        std::fprintf(out, "\n");
    }
    // Kept outside the two stream sections, so a stream left out is still named when its
    // decodedVideo or decodedAudio flag is false.
    for (const std::string& stream : s.streamsLeftOut) std::fprintf(out, "left out: %s\n", stream.c_str());
    if (s.damage.regions > 0) {
        std::fprintf(out, "damage: %u region(s), %llu bytes and %u packets skipped\n", s.damage.regions,
                     static_cast<unsigned long long>(s.damage.bytesSkipped), s.damage.packetsSkipped);
    }
    // The frame count is the length of the timeline in slots, so it can differ from the pictures
    // decoded: repeats add to it and early pictures do not.
    if (!o.videoOut.empty()) {
        std::fprintf(out, "wrote %s (%llu frames)\n", OutputName(o.videoOut).c_str(),
                     static_cast<unsigned long long>(s.videoSlots));
    }
    if (!o.audioOut.empty()) std::fprintf(out, "wrote %s\n", OutputName(o.audioOut).c_str());
    // Tests the flag and not the option, since the PNG exists only once the picture with the
    // chosen index has come out of the decoder.
    if (s.pngWritten) std::fprintf(out, "wrote %s (picture %u)\n", OutputName(o.pngOut).c_str(), o.pngFrame);
}

}  // namespace rmhost
