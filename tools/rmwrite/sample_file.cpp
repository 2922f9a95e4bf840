// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rmwrite/sample_file.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "tools/rmwrite/rm_writer.h"
#include "tools/rmwrite/stream_header_bytes.h"
#include "tools/rmwrite/video_pieces.h"
#include "tools/samples/sample_formats.h"
#include "tools/samples/sample_pattern.h"

namespace rmwrite {
namespace {

// Builds a complete sample RealMedia file in memory from a set of options. Each video frame is
// drawn as a test pattern, coded by EncodePicture and handed to FramePacker, which appends packets
// for stream 0. Audio is generated as rows of 16-bit tone samples, reordered one super-block at a
// time and cut into packets for stream 1. The two packet lists are then merged by time and passed
// to WriteRealMedia with both codec headers, while SampleFileFacts records what was produced.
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

// Whole frames packed several to a packet (type 3 pieces, each with its own time); a frame too
// large for a piece goes alone, in fragments.
class FramePacker {
public:
    // Only references are kept, so the options and the packet list must outlive the packer.
    FramePacker(const SampleFileOptions& o, std::vector<OutPacket>& out) : o_(o), out_(out) {}
    void Add(const std::vector<uint8_t>& frame, uint32_t index, uint32_t timeMs) {
        if (o_.framesPerPacket <= 1 || frame.size() > o_.maxPiece) {
            // The open packet holds earlier frames, so it has to go out first to keep the list in
            // time order.
            Flush();
            PacketizeFrame(frame, index, timeMs, o_.maxPiece, out_);
            return;
        }
        // A type 3 piece adds at most 10 bytes: the type byte, two variable-length numbers of up
        // to 4 bytes and the sequence byte. With nothing open the flush does nothing.
        if (open_.payload.size() + frame.size() + 10 > o_.maxPiece) Flush();
        // The packet takes the time of its first frame; later frames keep their own time inside
        // their pieces.
        if (inOpen_ == 0) open_ = OutPacket{0, timeMs, true, {}};
        PutWholePiece(open_.payload, frame, uint8_t(index), false, timeMs);
        if (++inOpen_ == o_.framesPerPacket) Flush();
    }
    void Flush() {
        // Makes repeated calls harmless, so no empty packet is ever queued.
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
    VideoHeaderFields f;
    f.width = uint16_t(o.width);
    f.height = uint16_t(o.height);
    f.framesPerSecond = o.framesPerSecond;
    return VideoHeaderBytes(f);
}

// The row size, sub-packet size and sample rate go into 16-bit fields, so each must stay below
// 65536.
std::vector<uint8_t> AudioHeader(const SampleFileOptions& o, uint32_t codedFrameSize, uint32_t subPacketSize) {
    AudioHeaderFields f;
    f.codedFrameSize = codedFrameSize;
    f.subPacketH = o.rowsPerSuperBlock;
    f.frameSize = uint16_t(codedFrameSize);  // bytes per row
    f.subPacketSize = uint16_t(subPacketSize);
    f.sampleRate = uint16_t(o.sampleRate);
    f.channels = o.channels;
    f.codecData = {'S', 'P', 'C', 'M', 1, 0, 0, 0};
    return AudioHeaderBytes(f);
}

}  // namespace

// Received row r = k / n puts its sub-packets h apart, even rows starting in the first half of
// each group of h and odd rows in the second. With h = 6 and n = 4, row 0 lands at 0, 6, 12, 18,
// row 1 at 3, 9, 15, 21 and row 2 at 1, 7, 13, 19.
uint32_t DeinterleavedIndex(uint32_t k, uint32_t h, uint32_t n) {
    const uint32_t r = k / n, j = k % n;
    return j * h + ((h + 1) / 2) * (r % 2) + r / 2;
}

// Applies DeinterleavedIndex backwards by reading from the mapped position and writing to k; for h
// = 6 and n = 4, received sub-packet 5 is taken from position 9. The input must hold h * n *
// subPacketSize bytes.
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
    // Clears whatever the caller's struct held, since the per-frame vectors below are only
    // appended to.
    f = SampleFileFacts{};

    // Video: declared-size frames as runs; the smaller stretch raw in its first half (fragments)
    // and as runs in its second (whole frames).
    std::vector<OutPacket> video;
    // Whole milliseconds, rounded down: 10 frames per second give 100, 30 give 33. The rate must
    // not be zero.
    const uint32_t frameMs = 1000 / o.framesPerSecond;
    FramePacker packer(o, video);
    for (uint32_t i = 0; i < o.frameCount; ++i) {
        const bool small = i >= o.smallFrom && i < o.smallTo;
        const uint32_t w = small ? o.smallWidth : o.width, h = small ? o.smallHeight : o.height;
        // With the default stretch of 10 to 20, frames 10 to 14 are raw and 15 to 19 are runs.
        const bool runs = !small || i >= (o.smallFrom + o.smallTo) / 2;
        packer.Add(EncodePicture(w, h, i, o.frameCount, runs), i, i * frameMs);
        f.frameWidths.push_back(w);
        f.frameHeights.push_back(h);
    }
    // The last packet may hold fewer than framesPerPacket frames and would otherwise never reach
    // the list.
    packer.Flush();
    if (o.loseEveryVideoPacket > 0) {
        std::vector<OutPacket> kept;
        for (size_t i = 0; i < video.size(); ++i) {
            // Counts packets from 1, so a value of 4 drops the 4th, 8th and so on, and a value of
            // 1 drops them all. The frame sizes in the facts still cover every frame.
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
    // Only whole super-blocks are written. By default 66150 samples are wanted and a block holds 6
    // * 256 = 1536, giving 43 blocks and 66048 samples, so the audio ends slightly before the
    // video.
    f.superBlocks = uint32_t(wanted / samplesPerBlock);
    std::vector<OutPacket> audio;
    uint64_t sample = 0;
    for (uint32_t b = 0; b < f.superBlocks; ++b) {
        // Derived from the running sample count rather than by adding block lengths, so rounding
        // does not build up.
        const uint32_t blockMs = uint32_t(sample * 1000 / o.sampleRate);
        std::vector<uint8_t> decodeOrder;
        for (uint32_t row = 0; row < h; ++row) {
            decodeOrder.push_back(samples::kAudioFrameMagic[0]);
            decodeOrder.push_back(samples::kAudioFrameMagic[1]);
            samples::PutLittle16(decodeOrder, o.samplesPerFrame);
            // The counter moves once per sample time, not per channel, and runs on across rows and
            // blocks so the tone has no breaks.
            for (uint32_t s = 0; s < o.samplesPerFrame; ++s, ++sample) {
                const int16_t value = samples::ToneSample(sample, o.sampleRate);
                for (uint16_t c = 0; c < o.channels; ++c) samples::PutLittle16(decodeOrder, uint16_t(value));
            }
        }
        const std::vector<uint8_t> received = InterleaveSuperBlock(decodeOrder, h, n, f.subPacketSize);
        for (uint32_t row = 0; row < h; ++row) {
            // All rows of a super-block share its start time, and only the first is a keyframe,
            // which gives one index record per super-block.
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
    // std::merge needs both inputs already sorted by time. Frame times and block times never
    // decrease, and dropping packets keeps their order.
    std::merge(video.begin(), video.end(), audio.begin(), audio.end(), std::back_inserter(packets),
               [](const OutPacket& a, const OutPacket& b) { return a.timeMs < b.timeMs; });

    // The stream numbers here must match those in the packets: 0 from the video packetizing, 1
    // from the audio loop.
    StreamDescription videoStream{0, "Sample video (moving test pattern)", "video/x-pn-realvideo", VideoHeader(o),
                                  o.frameCount * frameMs};
    StreamDescription audioStream{1, "Sample audio (440 Hz tone)", "audio/x-pn-realaudio",
                                  AudioHeader(o, frameBytes, f.subPacketSize), uint32_t(sample * 1000 / o.sampleRate)};
    Content content{"rmvbdec sample", "rmvbdec", "", "sample formats, not the codec vendor's"};
    return WriteRealMedia({videoStream, audioStream}, packets, content);
}

}  // namespace rmwrite
