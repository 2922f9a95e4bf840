// SPDX-License-Identifier: LGPL-2.1-or-later
// Builds RealAudio stream headers as the container stores them (big-endian fields), for tests.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct AudioHeaderFields {
    size_t prefixBytes = 0;  // bytes (0x00) before the signature
    uint16_t version = 5;
    uint16_t flavor = 3;
    int32_t codedFrameSize = 100;
    uint16_t subPacketCount = 4;
    uint16_t subPacketSize = 50;
    uint16_t rowBytes = 0x0708;  // at 42
    uint8_t text1Length = 4;  // version 4 only
    uint8_t text2Length = 4;
    std::vector<uint8_t> codecData = std::vector<uint8_t>(4, 0xC0);
    int64_t statedLength = -1;  // -1: the codec data's own length
};

// The whole header with its codec data; every byte not named is 0xEE.
std::vector<uint8_t> BuildAudioHeader(const AudioHeaderFields& fields);

// Offset of the codec data length field within the built bytes.
size_t CodecDataFieldOffset(const AudioHeaderFields& fields);
