// SPDX-License-Identifier: LGPL-2.1-or-later
// The demo's sample file: a moving test pattern in the sample picture format, declared at one
// size with a stretch of frames at a smaller one, and a tone in the sample audio format,
// carried as a COOK stream interleaved so that the plug-in's de-interleaving restores it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rmwrite {

struct SampleFileOptions {
    uint32_t width = 320, height = 240;            // declared
    uint32_t smallWidth = 160, smallHeight = 120;  // frames [smallFrom, smallTo) are coded at this size
    uint32_t smallFrom = 10, smallTo = 20;
    uint32_t frameCount = 30;
    uint32_t framesPerSecond = 10;
    uint32_t sampleRate = 22050;
    uint16_t channels = 1;
    uint16_t samplesPerFrame = 256;   // per audio frame (one row)
    uint16_t rowsPerSuperBlock = 6;   // sub_packet_h
    uint16_t subPacketsPerRow = 4;    // coded frame size / sub-packet size
    size_t maxPiece = 6000;           // larger video frames are split into fragments
    // Above 1: up to this many whole frames share a packet, each a piece with its own time.
    uint32_t framesPerPacket = 1;
    // Above 0: every N-th video packet is left out (a lossy file: frames lose fragments).
    uint32_t loseEveryVideoPacket = 0;
};

struct SampleFileFacts {
    std::vector<uint32_t> frameWidths, frameHeights;  // coded size per frame
    uint32_t videoPackets = 0, audioPackets = 0;  // as written (lost ones not counted)
    uint32_t videoPacketsLost = 0;
    uint32_t superBlocks = 0;
    uint64_t audioSampleFrames = 0;  // per channel, as decoded
    uint32_t codedFrameSize = 0, subPacketSize = 0;
};

std::vector<uint8_t> MakeSampleFile(const SampleFileOptions& options, SampleFileFacts* facts);

// Where received sub-packet k of a super-block of h rows of n sub-packets ends up once the
// plug-in has de-interleaved it.
uint32_t DeinterleavedIndex(uint32_t k, uint32_t h, uint32_t n);

// The received (interleaved) super-block whose de-interleaving gives `decodeOrder`.
std::vector<uint8_t> InterleaveSuperBlock(const std::vector<uint8_t>& decodeOrder, uint32_t h, uint32_t n,
                                          uint32_t subPacketSize);

}  // namespace rmwrite
