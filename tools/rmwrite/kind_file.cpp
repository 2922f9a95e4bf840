// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rmwrite/kind_file.h"

#include <cstring>
#include <stdexcept>

#include "audio/sipr_nibbles.h"
#include "tools/rmwrite/rm_writer.h"
#include "tools/rmwrite/sample_file.h"
#include "tools/rmwrite/stream_header_bytes.h"
#include "tools/rmwrite/video_pieces.h"

namespace rmwrite {
namespace {

constexpr uint16_t kWidth = 160, kHeight = 120;  // a standard RealVideo 4.0 size: no escape codes
constexpr uint32_t kFrames = 10, kFramesPerSecond = 10;

class Bits {
public:
    void Put(uint32_t value, int count) {
        for (int i = count - 1; i >= 0; --i) {
            if (used_ % 8 == 0) bytes_.push_back(0);
            if ((value >> i) & 1) bytes_.back() |= uint8_t(0x80 >> (used_ % 8));
            ++used_;
        }
    }
    std::vector<uint8_t>& Bytes() { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    int used_ = 0;
};

class Noise {
public:
    explicit Noise(uint32_t seed) : state_(seed) {}
    uint8_t Byte() {
        state_ = state_ * 1664525u + 1013904223u;
        return uint8_t(state_ >> 24);
    }
    void Fill(std::vector<uint8_t>& out, size_t count) {
        for (size_t i = 0; i < count; ++i) out.push_back(Byte());
    }

private:
    uint32_t state_;
};

// Intra pictures: the slice header of each version, then macroblock data the decoder reads to
// the picture's end (noise for RealVideo 3.0, which conceals what it cannot use; a steady bit
// pattern for 4.0, which otherwise waits for the rest of a picture that never comes).
std::vector<uint8_t> VideoFrame(bool rv40, uint32_t index, Noise& noise) {
    Bits b;
    const uint32_t quant = 12, pts = index * 100 % 8192;
    if (rv40) {
        b.Put(0, 1);      // marker
        b.Put(0, 2);      // intra
        b.Put(quant, 5);
        b.Put(0, 2);
        b.Put(0, 2);      // vlc set
        b.Put(0, 1);
        b.Put(pts, 13);
        b.Put(0, 3);      // width: the first standard one (160)
        b.Put(0, 3);      // height: the first standard one (120)
    } else {
        b.Put(0, 3);
        b.Put(0, 2);      // intra
        b.Put(0, 1);
        b.Put(quant, 5);
        b.Put(0, 1);
        b.Put(pts, 13);
        b.Put(0, 2);      // picture size: the coded one (two other sizes listed)
    }
    b.Put(0, 7);          // first macroblock (80 of them)
    b.Put(0, 1);
    if (rv40) {
        b.Bytes().insert(b.Bytes().end(), 600, uint8_t(0x55));
    } else {
        noise.Fill(b.Bytes(), 600);
    }
    return b.Bytes();
}

std::vector<uint8_t> VideoFile(bool rv40) {
    VideoHeaderFields f;
    std::memcpy(f.fourcc, rv40 ? "RV40" : "RV30", 5);
    f.width = kWidth;
    f.height = kHeight;
    f.framesPerSecond = kFramesPerSecond;
    if (rv40) {
        f.subFormat = 0;
        f.version = 0x40000000;
    } else {
        f.subFormat = 0x10020000;  // two more sizes in the list
        f.version = 0x30200002;
        f.sizeList = {kWidth / 8, kHeight / 8, kWidth / 4 * 3 / 4, kHeight / 4 * 3 / 4};
    }
    Noise noise(rv40 ? 40 : 30);
    std::vector<OutPacket> packets;
    for (uint32_t i = 0; i < kFrames; ++i) PacketizeFrame(VideoFrame(rv40, i, noise), i, i * 1000 / kFramesPerSecond, 6000, packets);
    StreamDescription stream{0, rv40 ? "RealVideo 4.0 stream" : "RealVideo 3.0 stream", "video/x-pn-realvideo",
                             VideoHeaderBytes(f), kFrames * 1000 / kFramesPerSecond};
    return WriteRealMedia({stream}, packets, Content{"rmwrite " + std::string(f.fourcc), "rmvbdec", "", ""});
}

enum class Interleaving { Genr, Int4, Sipr };

// What the blocks of pseudo-random bits need to be taken: ATRAC3 sound units start with their
// marks (both channels' units in single-channel coding; in joint stereo the first unit's at the
// block's start and the second's, reversed, at its end), and a multichannel COOK block ends with
// the sizes of its channel groups after the first.
enum class Payload { Noise, Atrac3Units, Atrac3JointUnits, CookGroupSizes };

struct AudioKind {
    AudioHeaderFields header;
    Interleaving interleaving;
    uint32_t samplesPerBlock;  // per channel, for the packet times
    Payload payload;
    uint32_t superBlocks;      // in the file
};

// The received super-block of h rows of w bytes from its blocks in decode order.
std::vector<uint8_t> Interleave(const std::vector<uint8_t>& decodeOrder, const AudioHeaderFields& f,
                                Interleaving interleaving) {
    const uint32_t h = f.subPacketH, s = f.subPacketSize;
    switch (interleaving) {
        case Interleaving::Genr:
            return InterleaveSuperBlock(decodeOrder, h, f.frameSize / s, s);
        case Interleaving::Int4: {
            // Row y carries h / 2 blocks; its block x belongs at x * h + y in decode order.
            std::vector<uint8_t> received(decodeOrder.size());
            const uint32_t perRow = h / 2;
            for (uint32_t k = 0; k < h * perRow; ++k) {
                const uint32_t y = k / perRow, x = k % perRow;
                std::memcpy(&received[size_t(k) * s], &decodeOrder[size_t(x * h + y) * s], s);
            }
            return received;
        }
        case Interleaving::Sipr: {
            std::vector<uint8_t> received = decodeOrder;  // the swaps undo themselves
            ReorderSiprNibbles(received.data(), int32_t(received.size()));
            return received;
        }
    }
    return decodeOrder;
}

// COOK codec data, one entry per channel group: version, samples per frame, subbands, 4 bytes
// unused, joint-stereo start and code bits (and for multichannel the group's channel mask).
constexpr uint8_t kCookMono[] = {0x01, 0x00, 0x00, 0x01, 0x02, 0x00, 0x00, 0x10};
constexpr uint8_t kCookJointStereo[] = {0x01, 0x00, 0x00, 0x03, 0x02, 0x00, 0x00, 0x0A,
                                        0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x00, 0x06};
// 5.1 in three joint-stereo pairs: front, centre with low frequencies, back.
constexpr uint8_t kCookMultichannel[] = {
    0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x0A, 0, 0, 0, 0, 0x00, 0x06, 0x00, 0x06, 0x00, 0x00, 0x00, 0x03,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x0A, 0, 0, 0, 0, 0x00, 0x06, 0x00, 0x06, 0x00, 0x00, 0x00, 0x0C,
    0x02, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x0A, 0, 0, 0, 0, 0x00, 0x06, 0x00, 0x06, 0x00, 0x00, 0x00, 0x30};
// The second and third pairs' sizes in 16-bit words, the last bytes of every block.
constexpr uint8_t kCookGroupWords[] = {32, 32};
// ATRAC3: version 4, 2048 samples (both channels), delay 0x88E, coding mode (2: two single
// channels, 0x12: joint stereo).
constexpr uint8_t kAtrac3Single[] = {0x00, 0x00, 0x00, 0x04, 0x08, 0x00, 0x08, 0x8E, 0x00, 0x02};
constexpr uint8_t kAtrac3Joint[] = {0x00, 0x00, 0x00, 0x04, 0x08, 0x00, 0x08, 0x8E, 0x00, 0x12};

// The audio kinds as real files carry them.
struct AudioKindRow {
    const char* name;
    const char* fourcc;
    const char* interleaver;
    uint16_t flavor;
    uint32_t codedFrameSize;  // the frame size the plug-in takes (bytes per row but for 28.8)
    uint16_t subPacketH, frameSize, subPacketSize, sampleRate, channels;
    const uint8_t* codecData;
    size_t codecDataSize;
    Interleaving interleaving;
    uint32_t samplesPerBlock;
    Payload payload;
    uint32_t superBlocks;
};

constexpr AudioKindRow kAudioKinds[] = {
    // mono, 512 samples, 16 subbands
    {"cook", "cook", "genr", 0, 256, 8, 256, 64, 22050, 1, kCookMono, sizeof kCookMono, Interleaving::Genr, 512,
     Payload::Noise, 6},
    // joint stereo: 256 samples a channel, the subbands from 6 on coupled
    {"cook_js", "cook", "genr", 0, 256, 8, 256, 64, 22050, 2, kCookJointStereo, sizeof kCookJointStereo, Interleaving::Genr,
     256, Payload::Noise, 4},
    // 5.1: three pairs in blocks of 196 bytes, 256 samples a channel
    {"cook_5.1", "cook", "genr", 0, 392, 4, 392, 196, 44100, 6, kCookMultichannel, sizeof kCookMultichannel,
     Interleaving::Genr, 256, Payload::CookGroupSizes, 6},
    {"atrc", "atrc", "genr", 0, 768, 8, 768, 384, 44100, 2, kAtrac3Single, sizeof kAtrac3Single, Interleaving::Genr, 1024,
     Payload::Atrac3Units, 6},
    // joint stereo: both channels' units in each 192-byte block
    {"atrc_js", "atrc", "genr", 0, 768, 8, 768, 192, 44100, 2, kAtrac3Joint, sizeof kAtrac3Joint, Interleaving::Genr, 1024,
     Payload::Atrac3JointUnits, 4},
    // The four flavors, twelve rows each: frames of 29 bytes (two frames of 144 samples), of 19
    // (one of 144), of 37 (two of 240) and, at 16 kHz, of 20 (one of 160).
    {"sipr", "sipr", "sipr", 0, 232, 12, 232, 29, 8000, 1, nullptr, 0, Interleaving::Sipr, 288, Payload::Noise, 6},
    {"sipr_1", "sipr", "sipr", 1, 152, 12, 152, 19, 8000, 1, nullptr, 0, Interleaving::Sipr, 144, Payload::Noise, 4},
    {"sipr_2", "sipr", "sipr", 2, 296, 12, 296, 37, 8000, 1, nullptr, 0, Interleaving::Sipr, 480, Payload::Noise, 4},
    {"sipr_3", "sipr", "sipr", 3, 160, 12, 160, 20, 16000, 1, nullptr, 0, Interleaving::Sipr, 160, Payload::Noise, 4},
    // Two rows of one frame each: the order Int4 interleaving gives then is the frames' own.
    {"28_8", "28_8", "Int4", 0, 38, 2, 38, 38, 8000, 1, nullptr, 0, Interleaving::Int4, 160, Payload::Noise, 216},
    // As real files carry it: twelve rows of six 38-byte frames, 72 frames to a super-block.
    {"28_8_12", "28_8", "Int4", 0, 38, 12, 228, 38, 8000, 1, nullptr, 0, Interleaving::Int4, 160, Payload::Noise, 3},
};

AudioKind KindOf(const std::string& kind) {
    for (const AudioKindRow& row : kAudioKinds) {
        if (kind != row.name) continue;
        AudioKind k{};
        AudioHeaderFields& f = k.header;
        f.flavor = row.flavor;
        f.codedFrameSize = row.codedFrameSize;
        f.subPacketH = row.subPacketH;
        f.frameSize = row.frameSize;
        f.subPacketSize = row.subPacketSize;
        f.sampleRate = row.sampleRate;
        f.channels = row.channels;
        if (row.codecData != nullptr) f.codecData.assign(row.codecData, row.codecData + row.codecDataSize);
        std::memcpy(f.interleaver, row.interleaver, 5);
        std::memcpy(f.fourcc, row.fourcc, 5);
        k.interleaving = row.interleaving;
        k.samplesPerBlock = row.samplesPerBlock;
        k.payload = row.payload;
        k.superBlocks = row.superBlocks;
        return k;
    }
    throw std::invalid_argument("no stream kind \"" + kind + "\"");
}

// ATRAC3 bytes as the stream carries them: scrambled with the key from the block's start.
void PutAtrac3(uint8_t* block, size_t at, const uint8_t (&plain)[4]) {
    static const uint8_t kKey[4] = {0x53, 0x7F, 0x61, 0x03};
    for (size_t j = 0; j < 4; ++j) block[at + j] = uint8_t(plain[j] ^ kKey[(at + j) % 4]);
}

// Gives each block of the decode order what its decoder needs to take it (see Payload).
void ShapeBlocks(std::vector<uint8_t>& decodeOrder, const AudioHeaderFields& f, Payload payload) {
    const size_t blockBytes = f.subPacketSize, blocks = decodeOrder.size() / blockBytes;
    // A unit's mark (0x28 in the top six bits), then no bands and empty gain and tonal data.
    static const uint8_t kUnit[4] = {0xA0, 0x00, 0x00, 0x00};
    // The second unit of a pair, read from the block's end backwards: 12 bits of weighting and
    // matrixing, then its mark (two bits 11) and the same empty data.
    static const uint8_t kSecondUnitReversed[4] = {0x00, 0x00, 0x0C, 0x00};
    for (size_t b = 0; b < blocks; ++b) {
        uint8_t* block = &decodeOrder[b * blockBytes];
        switch (payload) {
            case Payload::Noise: break;
            case Payload::Atrac3Units:
                for (size_t c = 0; c < f.channels; ++c) PutAtrac3(block, c * (blockBytes / f.channels), kUnit);
                break;
            case Payload::Atrac3JointUnits:
                PutAtrac3(block, 0, kUnit);
                PutAtrac3(block, blockBytes - 4, kSecondUnitReversed);
                break;
            case Payload::CookGroupSizes:
                std::memcpy(block + blockBytes - sizeof kCookGroupWords, kCookGroupWords, sizeof kCookGroupWords);
                break;
        }
    }
}

std::vector<uint8_t> AudioFile(const std::string& kind) {
    const AudioKind k = KindOf(kind);
    const AudioHeaderFields& f = k.header;
    const size_t superBlock = size_t(f.subPacketH) * f.frameSize;
    const size_t blocks = superBlock / f.subPacketSize;
    Noise noise(uint32_t(kind[0]) << 8 | uint8_t(kind[1]));
    std::vector<OutPacket> packets;
    for (uint32_t b = 0; b < k.superBlocks; ++b) {
        std::vector<uint8_t> decodeOrder;
        noise.Fill(decodeOrder, superBlock);
        ShapeBlocks(decodeOrder, f, k.payload);
        const std::vector<uint8_t> received = Interleave(decodeOrder, f, k.interleaving);
        const uint32_t timeMs = uint32_t(uint64_t(b) * blocks * k.samplesPerBlock * 1000 / f.sampleRate);
        for (uint32_t row = 0; row < f.subPacketH; ++row) {
            OutPacket packet{0, timeMs, row == 0, {}};
            packet.payload.assign(received.begin() + ptrdiff_t(row) * f.frameSize,
                                  received.begin() + ptrdiff_t(row + 1) * f.frameSize);
            packets.push_back(std::move(packet));
        }
    }
    StreamDescription stream{0, "RealAudio " + kind + " stream", "audio/x-pn-realaudio", AudioHeaderBytes(f),
                             uint32_t(uint64_t(k.superBlocks) * blocks * k.samplesPerBlock * 1000 / f.sampleRate)};
    return WriteRealMedia({stream}, packets, Content{"rmwrite " + kind, "rmvbdec", "", ""});
}

}  // namespace

const std::vector<std::string>& StreamKinds() {
    static const std::vector<std::string> kinds = {"rv30", "rv40", "cook",   "cook_js", "cook_5.1", "atrc",   "atrc_js",
                                                   "sipr", "sipr_1", "sipr_2", "sipr_3",  "28_8", "28_8_12"};
    return kinds;
}

std::vector<uint8_t> MakeKindFile(const std::string& kind) {
    if (kind == "rv30" || kind == "rv40") return VideoFile(kind == "rv40");
    return AudioFile(kind);
}

}  // namespace rmwrite
