// SPDX-License-Identifier: LGPL-2.1-or-later
// The RealAudio stream header as the container stores it (big-endian fields, after a
// signature that may follow other bytes). Every read of the host's bytes goes through a
// bounds-checked reader, so a configuration too short for its header is refused, never overrun.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/big_endian.h"

constexpr int32_t kAudioHeaderBytes = 48;  // the part that is copied and converted

// The offset of the first signature 0x2E 0x72 0x61 among the offsets 0 .. size - 5, or -1.
// With fewer than 5 bytes no offset is examined.
int32_t FindAudioHeader(const uint8_t* data, int32_t size);

// Reverses in place the 16-bit fields at 4, 16, 22, 40, 42, 44 and the 32-bit fields at 18
// and 24 of a 48-byte header copy; no other byte changes.
void ConvertAudioHeader(uint8_t* copy);

// The fields of a converted copy that the decoder uses.
struct AudioStreamHeader {
    uint16_t headerVersion;
    uint16_t flavor;
    int32_t codedFrameSize;  // 32 bits as stored; negative values are refused with the geometry
    uint16_t subPacketCount;
    uint16_t subPacketSize;
};

AudioStreamHeader ReadAudioStreamHeader(const uint8_t* copy);

// Where the codec data lies in the host's configuration bytes.
struct CodecDataLocation {
    bool found;               // false: version not 4 or 5, or the length field is not wholly inside
    uint32_t fieldOffset;     // offset of the length field within the configuration bytes
    const uint8_t* data;      // the byte right after the length field
    uint32_t length;          // the stated length, cut to what remains behind the field
};

CodecDataLocation LocateCodecData(const uint8_t* config, int32_t size, int32_t headerStart, uint32_t headerVersion);

// A configuration read as far as the codec set-up needs it.
struct AudioConfigParse {
    bool ok;  // false: no complete header (no signature, short copy, unknown version, no length field)
    uint8_t copy[kAudioHeaderBytes];  // converted; zero when no header was found
    AudioStreamHeader header;
    CodecDataLocation codecData;
};

AudioConfigParse ParseAudioConfig(const uint8_t* config, int32_t size);

// superBlockSize = subPacketCount x codedFrameSize, when it and twice it fit in a signed
// 32-bit value; false for a negative frame size or a product that does not fit.
bool SuperBlockSizeOf(const AudioStreamHeader& header, int32_t& superBlockSize);
