#include "tools/rmwrite/sample_file.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "tools/rmwrite/rm_writer.h"
#include "tools/samples/sample_formats.h"
#include "tools/samples/sample_pattern.h"

namespace rmwrite {
namespace {

void PutVariableLength(std::vector<uint8_t>& out, uint32_t value) {
    if (value < 0x4000) {
        PutBig16(out, uint16_t(0x4000 | value));
    } else {
        if (value >= (1u << 30)) throw std::length_error("a video frame is too large");
        PutBig16(out, uint16_t(value >> 16));
        PutBig16(out, uint16_t(value));
    }
}

std::vector<uint8_t> EncodePicture(uint32_t width, uint32_t height, uint32_t index, uint32_t count, bool runs) {
    const std::vector<uint8_t> planes = samples::TestPattern(width, height, index, count);
    std::vector<uint8_t> out(samples::kPictureMagic, samples::kPictureMagic + 4);
    samples::PutLittle16(out, uint16_t(width));
    samples::PutLittle16(out, uint16_t(height));
    out.push_back(runs ? samples::kCodingRuns : samples::kCodingRaw);
    out.push_back(0);
    if (runs) {
        const std::vector<uint8_t> coded = samples::EncodeRuns(planes.data(), planes.size());
        out.insert(out.end(), coded.begin(), coded.end());
    } else {
        out.insert(out.end(), planes.begin(), planes.end());
    }
    return out;
}

// A whole frame as a piece: type 1 runs to the end of its packet, type 3 carries its length
// and its own time so that more pieces may follow.
void PutWholePiece(std::vector<uint8_t>& payload, const std::vector<uint8_t>& frame, uint8_t sequence, bool alone,
                   uint32_t timeMs) {
    if (alone) {
        payload.insert(payload.end(), {0x40, sequence});
    } else {
        payload.push_back(0xC0);
        PutVariableLength(payload, uint32_t(frame.size()));
        PutVariableLength(payload, timeMs);
        payload.push_back(sequence);
    }
    payload.insert(payload.end(), frame.begin(), frame.end());
}

// One frame as packets: whole (type 1, or type 3 for every other frame) when it fits in a
// piece, else fragments (type 0, the last of type 2).
void PacketizeFrame(const std::vector<uint8_t>& frame, uint32_t index, uint32_t timeMs, size_t maxPiece,
                    std::vector<OutPacket>& out) {
    const uint8_t sequence = uint8_t(index);
    if (frame.size() <= maxPiece) {
        OutPacket packet{0, timeMs, true, {}};
        PutWholePiece(packet.payload, frame, sequence, index % 2 == 0, timeMs);
        out.push_back(std::move(packet));
        return;
    }
    const size_t pieces = (frame.size() + maxPiece - 1) / maxPiece;
    if (pieces > 63) throw std::length_error("a video frame needs too many fragments");
    for (size_t p = 0; p < pieces; ++p) {
        const size_t offset = p * maxPiece;
        const size_t length = std::min(maxPiece, frame.size() - offset);
        const bool last = p + 1 == pieces;
        OutPacket packet{0, timeMs, true, {}};
        packet.payload.push_back(uint8_t((last ? 0x80 : 0x00) | pieces));
        packet.payload.push_back(uint8_t(0x80 | (p + 1)));
        PutVariableLength(packet.payload, uint32_t(frame.size()));
        PutVariableLength(packet.payload, uint32_t(last ? length : offset));
        packet.payload.push_back(sequence);
        packet.payload.insert(packet.payload.end(), frame.begin() + offset, frame.begin() + offset + length);
        out.push_back(std::move(packet));
    }
}

// Whole frames packed several to a packet (type 3 pieces, each with its own time); a frame too
// large for a piece goes alone, in fragments.
class FramePacker {
public:
    FramePacker(const SampleFileOptions& o, std::vector<OutPacket>& out) : o_(o), out_(out) {}
    void Add(const std::vector<uint8_t>& frame, uint32_t index, uint32_t timeMs) {
        if (o_.framesPerPacket <= 1 || frame.size() > o_.maxPiece) {
            Flush();
            PacketizeFrame(frame, index, timeMs, o_.maxPiece, out_);
            return;
        }
        if (open_.payload.size() + frame.size() + 10 > o_.maxPiece) Flush();
        if (inOpen_ == 0) open_ = OutPacket{0, timeMs, true, {}};
        PutWholePiece(open_.payload, frame, uint8_t(index), false, timeMs);
        if (++inOpen_ == o_.framesPerPacket) Flush();
    }
    void Flush() {
        if (inOpen_ == 0) return;
        out_.push_back(std::move(open_));
        open_ = OutPacket{};
        inOpen_ = 0;
    }

private:
    const SampleFileOptions& o_;
    std::vector<OutPacket>& out_;
    OutPacket open_;
    uint32_t inOpen_ = 0;
};

std::vector<uint8_t> VideoHeader(const SampleFileOptions& o) {
    std::vector<uint8_t> h;
    PutBig32(h, 34);
    PutBytes(h, "VIDORV40", 8);
    PutBig16(h, uint16_t(o.width));
    PutBig16(h, uint16_t(o.height));
    PutBig16(h, 12);  // bit count
    PutBig16(h, 0);
    PutBig16(h, 0);
    PutBig32(h, o.framesPerSecond << 16);
    PutBig32(h, 0);           // sub-format
    PutBig32(h, 0x40000000);  // version
    return h;
}

std::vector<uint8_t> AudioHeader(const SampleFileOptions& o, uint32_t codedFrameSize, uint32_t subPacketSize) {
    std::vector<uint8_t> h;
    PutBytes(h, ".ra\xFD", 4);
    PutBig16(h, 5);
    PutBig16(h, 0);
    PutBytes(h, ".ra5", 4);
    PutBig32(h, 0);    // data size
    PutBig16(h, 5);    // version again
    PutBig32(h, 70);   // header size
    PutBig16(h, 0);    // flavor
    PutBig32(h, codedFrameSize);
    PutBig32(h, 0);
    PutBig32(h, 0);
    PutBig32(h, 0);
    PutBig16(h, o.rowsPerSuperBlock);
    PutBig16(h, uint16_t(codedFrameSize));  // bytes per row
    PutBig16(h, uint16_t(subPacketSize));
    PutBig16(h, 0);
    PutBig16(h, 0);
    PutBig16(h, 0);
    PutBig16(h, 0);
    PutBig16(h, uint16_t(o.sampleRate));  // at 54
    PutBig16(h, 0);
    PutBig16(h, 16);  // sample size, at 58
    PutBig16(h, o.channels);
    PutBytes(h, "genrcook", 8);
    h.push_back(1);
    h.push_back(0);
    h.push_back(0);
    h.push_back(0);
    const uint8_t codecData[8] = {'S', 'P', 'C', 'M', 1, 0, 0, 0};
    PutBig32(h, sizeof codecData);  // at 74
    h.insert(h.end(), codecData, codecData + sizeof codecData);
    return h;
}

}  // namespace

uint32_t DeinterleavedIndex(uint32_t k, uint32_t h, uint32_t n) {
    const uint32_t r = k / n, j = k % n;
    return j * h + ((h + 1) / 2) * (r % 2) + r / 2;
}

std::vector<uint8_t> InterleaveSuperBlock(const std::vector<uint8_t>& decodeOrder, uint32_t h, uint32_t n,
                                          uint32_t subPacketSize) {
    std::vector<uint8_t> received(decodeOrder.size());
    for (uint32_t k = 0; k < h * n; ++k) {
        std::memcpy(received.data() + size_t(k) * subPacketSize,
                    decodeOrder.data() + size_t(DeinterleavedIndex(k, h, n)) * subPacketSize, subPacketSize);
    }
    return received;
}

std::vector<uint8_t> MakeSampleFile(const SampleFileOptions& o, SampleFileFacts* facts) {
    SampleFileFacts local;
    SampleFileFacts& f = facts != nullptr ? *facts : local;
    f = SampleFileFacts{};

    // Video: declared-size frames as runs; the smaller stretch raw in its first half (fragments)
    // and as runs in its second (whole frames).
    std::vector<OutPacket> video;
    const uint32_t frameMs = 1000 / o.framesPerSecond;
    FramePacker packer(o, video);
    for (uint32_t i = 0; i < o.frameCount; ++i) {
        const bool small = i >= o.smallFrom && i < o.smallTo;
        const uint32_t w = small ? o.smallWidth : o.width, h = small ? o.smallHeight : o.height;
        const bool runs = !small || i >= (o.smallFrom + o.smallTo) / 2;
        packer.Add(EncodePicture(w, h, i, o.frameCount, runs), i, i * frameMs);
        f.frameWidths.push_back(w);
        f.frameHeights.push_back(h);
    }
    packer.Flush();
    if (o.loseEveryVideoPacket > 0) {
        std::vector<OutPacket> kept;
        for (size_t i = 0; i < video.size(); ++i) {
            if ((i + 1) % o.loseEveryVideoPacket == 0) {
                ++f.videoPacketsLost;
            } else {
                kept.push_back(std::move(video[i]));
            }
        }
        video = std::move(kept);
    }
    f.videoPackets = uint32_t(video.size());

    // Audio: rows of frames in decode order, interleaved per super-block.
    const uint32_t frameBytes = uint32_t(samples::kAudioFrameHeaderSize + 2u * o.samplesPerFrame * o.channels);
    const uint32_t n = o.subPacketsPerRow;
    if (frameBytes % n != 0) throw std::invalid_argument("the audio frame does not split into whole sub-packets");
    f.codedFrameSize = frameBytes;
    f.subPacketSize = frameBytes / n;
    const uint32_t h = o.rowsPerSuperBlock;
    const uint64_t samplesPerBlock = uint64_t(h) * o.samplesPerFrame;
    const uint64_t wanted = uint64_t(o.sampleRate) * o.frameCount / o.framesPerSecond;
    f.superBlocks = uint32_t(wanted / samplesPerBlock);
    std::vector<OutPacket> audio;
    uint64_t sample = 0;
    for (uint32_t b = 0; b < f.superBlocks; ++b) {
        const uint32_t blockMs = uint32_t(sample * 1000 / o.sampleRate);
        std::vector<uint8_t> decodeOrder;
        for (uint32_t row = 0; row < h; ++row) {
            decodeOrder.push_back(samples::kAudioFrameMagic[0]);
            decodeOrder.push_back(samples::kAudioFrameMagic[1]);
            samples::PutLittle16(decodeOrder, o.samplesPerFrame);
            for (uint32_t s = 0; s < o.samplesPerFrame; ++s, ++sample) {
                const int16_t value = samples::ToneSample(sample, o.sampleRate);
                for (uint16_t c = 0; c < o.channels; ++c) samples::PutLittle16(decodeOrder, uint16_t(value));
            }
        }
        const std::vector<uint8_t> received = InterleaveSuperBlock(decodeOrder, h, n, f.subPacketSize);
        for (uint32_t row = 0; row < h; ++row) {
            OutPacket packet{1, blockMs, row == 0, {}};
            packet.payload.assign(received.begin() + size_t(row) * frameBytes,
                                  received.begin() + size_t(row + 1) * frameBytes);
            audio.push_back(std::move(packet));
        }
    }
    f.audioSampleFrames = sample;
    f.audioPackets = uint32_t(audio.size());

    // Interleave by time, video first at equal times (stable merge).
    std::vector<OutPacket> packets;
    packets.reserve(video.size() + audio.size());
    std::merge(video.begin(), video.end(), audio.begin(), audio.end(), std::back_inserter(packets),
               [](const OutPacket& a, const OutPacket& b) { return a.timeMs < b.timeMs; });

    StreamDescription videoStream{0, "Sample video (moving test pattern)", "video/x-pn-realvideo", VideoHeader(o),
                                  o.frameCount * frameMs};
    StreamDescription audioStream{1, "Sample audio (440 Hz tone)", "audio/x-pn-realaudio",
                                  AudioHeader(o, frameBytes, f.subPacketSize), uint32_t(sample * 1000 / o.sampleRate)};
    Content content{"rmvbdec sample", "rmvbdec", "", "sample formats, not the codec vendor's"};
    return WriteRealMedia({videoStream, audioStream}, packets, content);
}

}  // namespace rmwrite
