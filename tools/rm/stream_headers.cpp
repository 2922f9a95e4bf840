// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rm/stream_headers.h"

#include <cstring>

#include "tools/rm/field_reader.h"
#include "tools/rm/rm_error.h"

namespace rm {
namespace {

// Turns the type-specific bytes of a stream header into a stream kind, a video header or an audio
// header. CodecHeaderOf takes off a multi-rate wrapper; KindOf calls it itself, but the two
// parsers expect bytes already unwrapped. Fields are read in file order through a FieldReader, so
// a skipped or reordered read shifts the ones behind it. No state is kept between calls.
constexpr uint32_t kVido = MakeFourcc('V', 'I', 'D', 'O');
constexpr uint32_t kImag = MakeFourcc('I', 'M', 'A', 'G');
constexpr uint32_t kMlti = MakeFourcc('M', 'L', 'T', 'I');

bool StartsWithRa(const std::vector<uint8_t>& h) {
    return h.size() >= 4 && h[0] == '.' && h[1] == 'r' && h[2] == 'a' && h[3] == 0xFD;
}

// The tag sits behind a u32 size, so eight bytes are needed. It is assembled lowest byte first to
// compare with the fourcc constants.
bool HasVideoTag(const std::vector<uint8_t>& h) {
    if (h.size() < 8) return false;
    const uint32_t tag = uint32_t(h[4]) | (uint32_t(h[5]) << 8) | (uint32_t(h[6]) << 16) | (uint32_t(h[7]) << 24);
    return tag == kVido || tag == kImag;
}

// Plain ASCII, independent of the locale; digits, underscores and other bytes pass unchanged.
char Upper(char c) { return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c; }

}  // namespace

// Tests the upper-cased code, so the letter case stored in the file does not matter.
bool AudioHeader::IsAacFamily() const {
    return codecFourcc == fourcc::RAAC || codecFourcc == fourcc::RACP;
}

bool AudioHeader::IsInterleaved() const {
    return interleaver == MakeFourcc('I', 'n', 't', '4') || interleaver == MakeFourcc('g', 'e', 'n', 'r') ||
           interleaver == MakeFourcc('s', 'i', 'p', 'r');
}

std::vector<uint8_t> CodecHeaderOf(const MediaProperties& stream) {
    const std::vector<uint8_t>& ts = stream.typeSpecific;
    // The size test guards the four reads. The last byte is widened before its shift because 0x80
    // or more would not fit a signed int.
    if (ts.size() < 4 || uint32_t(ts[0] | (ts[1] << 8) | (ts[2] << 16) | (uint32_t(ts[3]) << 24)) != kMlti) {
        return ts;
    }
    // MLTI: u16 rule count, one u16 per rule, u16 header count, then u32 length + bytes each.
    const std::string what = "the multi-rate header of stream " + std::to_string(stream.streamNumber);
    FieldReader in(ts.data(), ts.size(), what.c_str());
    in.Skip(4);
    const uint16_t rules = in.U16();
    // With 3 rules this skips 6 bytes, which puts the header count at byte 12.
    in.Skip(size_t(rules) * 2);
    const uint16_t headers = in.U16();
    if (headers == 0) throw RmError(RmFault::Corrupted, what + " holds no stream header");
    const uint32_t length = in.U32();
    const uint8_t* first = in.Bytes(length);
    // Copies the bytes, so the result does not depend on the stream's lifetime.
    return std::vector<uint8_t>(first, first + length);
}

// The header's own bytes outrank the mime type, which decides only when they match neither tag. A
// damaged wrapper does not throw here; it leaves the mime type to decide.
StreamKind KindOf(const MediaProperties& stream) {
    if (stream.mime == "logical-fileinfo") return StreamKind::Other;
    std::vector<uint8_t> header;
    try {
        header = CodecHeaderOf(stream);
    } catch (const RmError&) {
        header.clear();
    }
    if (HasVideoTag(header)) return StreamKind::Video;
    if (StartsWithRa(header)) return StreamKind::Audio;
    if (stream.mime.rfind("video/", 0) == 0) return StreamKind::Video;
    if (stream.mime.rfind("audio/", 0) == 0) return StreamKind::Audio;
    return StreamKind::Other;
}

VideoHeader ParseVideoHeader(const std::vector<uint8_t>& header) {
    FieldReader in(header.data(), header.size(), "the video stream header");
    in.U32();  // size
    const uint32_t tag = in.Fourcc();
    if (tag != kVido && tag != kImag) throw RmError(RmFault::Corrupted, "the video stream header has no VIDO tag");
    VideoHeader video;
    video.codecFourcc = in.Fourcc();
    video.width = in.U16();
    video.height = in.U16();
    in.U16();  // bit count
    in.U16();  // pad width
    in.U16();  // pad height
    // The upper 16 bits are whole frames and the lower 16 the fraction: 0x000C8000 gives 12.5.
    video.frameRate = double(in.U32()) / 65536.0;
    return video;
}

uint32_t CatalogueAudioFourcc(uint32_t stored) {
    // Needs its own case ahead of the loop, which would only turn it into "LPCJ".
    if (stored == MakeFourcc('l', 'p', 'c', 'J')) return fourcc::A14_4;
    uint32_t code = 0;
    for (int shift = 0; shift < 32; shift += 8) code |= uint32_t(uint8_t(Upper(char(stored >> shift)))) << shift;
    return code;
}

AudioHeader ParseAudioHeader(const std::vector<uint8_t>& header) {
    FieldReader in(header.data(), header.size(), "the audio stream header");
    if (!StartsWithRa(header)) throw RmError(RmFault::Corrupted, "the audio stream header does not start with .ra");
    in.Skip(4);
    AudioHeader audio;
    audio.version = in.U16();
    // Returns before the later fields are read, so the interleaver and frame sizes stay 0.
    if (audio.version == 3) {
        // The oldest layout carries only 14.4 audio at 8000 Hz, mono.
        audio.storedFourcc = MakeFourcc('l', 'p', 'c', 'J');
        audio.codecFourcc = CatalogueAudioFourcc(audio.storedFourcc);
        audio.sampleRate = 8000;
        audio.sampleSize = 16;
        audio.channels = 1;
        return audio;
    }
    if (audio.version != 4 && audio.version != 5) {
        throw RmError(RmFault::Corrupted, "the audio stream header has version " + std::to_string(audio.version) +
                      " (3, 4 and 5 are known)");
    }
    // Versions 4 and 5 share the layout from here through the four u16 values read after the
    // second Seek; only then do they part.
    in.Seek(22);
    audio.flavor = in.U16();
    audio.codedFrameSize = in.U32();
    in.Seek(40);
    audio.subPacketH = in.U16();
    audio.frameSize = in.U16();
    audio.subPacketSize = in.U16();
    in.U16();
    if (audio.version == 4) {
        audio.sampleRate = in.U16();
        in.U16();
        audio.sampleSize = in.U16();
        audio.channels = in.U16();
        const uint8_t interleaverLength = in.U8();
        // Both strings are consumed at their full declared length, even beyond four bytes, so the
        // next read starts in the right place.
        const uint8_t* interleaver = in.Bytes(interleaverLength);
        const uint8_t fourccLength = in.U8();
        const uint8_t* fourcc = in.Bytes(fourccLength);
        uint8_t padded[4] = {};
        // A name shorter than four bytes is padded with zeros and a longer one is cut to its first
        // four.
        std::memcpy(padded, interleaver, interleaverLength < 4 ? interleaverLength : 4);
        audio.interleaver = MakeFourcc(char(padded[0]), char(padded[1]), char(padded[2]), char(padded[3]));
        uint8_t code[4] = {};
        std::memcpy(code, fourcc, fourccLength < 4 ? fourccLength : 4);
        audio.storedFourcc = MakeFourcc(char(code[0]), char(code[1]), char(code[2]), char(code[3]));
    } else {
        // Version 5 has six more bytes before the sample rate, and stores both codes as bare
        // fourccs without a length.
        in.Skip(6);
        audio.sampleRate = in.U16();
        in.U16();
        audio.sampleSize = in.U16();
        audio.channels = in.U16();
        audio.interleaver = in.Fourcc();
        audio.storedFourcc = in.Fourcc();
    }
    audio.codecFourcc = CatalogueAudioFourcc(audio.storedFourcc);
    return audio;
}

}  // namespace rm
