#include <cstdio>

#include "tools/rmhost/decode.h"

namespace rmhost {

void PrintSummary(const DecodeSummary& s, const DecodeOptions& o, std::FILE* out) {
    std::fprintf(out, "packets read: %u (video %u, audio %u, other %u), packet times %.3f s to %.3f s\n", s.packetsRead,
                 s.videoPackets, s.audioPackets, s.otherPackets, s.firstPacketMs / 1000.0, s.lastPacketMs / 1000.0);
    if (s.decodedVideo) {
        std::fprintf(out, "video: %u frames assembled (%u partial dropped), %u pictures out at %dx%d, %.3f fps",
                     s.framesAssembled, s.framesDropped, s.pictures, s.width, s.height, s.frameRate);
        if (s.damagedVideoPackets > 0) std::fprintf(out, ", %u damaged packets", s.damagedVideoPackets);
        if (s.pictures > 0) {
            std::fprintf(out, ", %.3f s to %.3f s", s.firstPictureTime / 1e7, s.lastPictureEnd / 1e7);
        }
        std::fprintf(out, "\n");
    }
    if (s.decodedAudio) {
        std::fprintf(out, "audio: %u blocks, %llu PCM bytes out", s.audioBlocks, static_cast<unsigned long long>(s.pcmBytes));
        if (s.audioBlocks > 0) std::fprintf(out, ", %.3f s to %.3f s", s.firstAudioTime / 1e7, s.lastAudioEnd / 1e7);
        if (s.audioBlocksRefused > 0) std::fprintf(out, ", %u blocks left out of the WAV (format changed)", s.audioBlocksRefused);
        std::fprintf(out, "\n");
    }
    if (s.damage.regions > 0) {
        std::fprintf(out, "damage: %u region(s), %llu bytes and %u packets skipped\n", s.damage.regions,
                     static_cast<unsigned long long>(s.damage.bytesSkipped), s.damage.packetsSkipped);
    }
    if (!o.videoOut.empty()) std::fprintf(out, "wrote %s (%u frames)\n", o.videoOut.u8string().c_str(), s.picturesWritten);
    if (!o.audioOut.empty()) std::fprintf(out, "wrote %s\n", o.audioOut.u8string().c_str());
    if (s.pngWritten) std::fprintf(out, "wrote %s (picture %u)\n", o.pngOut.u8string().c_str(), o.pngFrame);
}

}  // namespace rmhost
