// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rmwrite/stream_header_bytes.h"

#include "tools/rmwrite/rm_writer.h"

namespace rmwrite {

// Serializes the two codec headers field by field, big-endian, into a fresh byte vector. Readers
// find fields by position, so the order and width of each write is the format itself, and the
// variable-length data comes last in both.
std::vector<uint8_t> VideoHeaderBytes(const VideoHeaderFields& f) {
    std::vector<uint8_t> h;
    // The length counts itself: the fixed fields add up to 34 bytes.
    PutBig32(h, uint32_t(34 + f.sizeList.size()));
    PutBytes(h, "VIDO", 4);
    PutBytes(h, f.fourcc, 4);
    PutBig16(h, f.width);
    PutBig16(h, f.height);
    PutBig16(h, 12);  // bit count
    PutBig16(h, 0);
    PutBig16(h, 0);
    // 16.16 fixed point, so 10 becomes 0x000A0000.
    PutBig32(h, f.framesPerSecond << 16);
    PutBig32(h, f.subFormat);
    PutBig32(h, f.version);
    h.insert(h.end(), f.sizeList.begin(), f.sizeList.end());
    return h;
}

std::vector<uint8_t> AudioHeaderBytes(const AudioHeaderFields& f) {
    std::vector<uint8_t> h;
    PutBytes(h, ".ra\xFD", 4);
    PutBig16(h, 5);
    PutBig16(h, 0);
    PutBytes(h, ".ra5", 4);
    PutBig32(h, 0);    // data size
    PutBig16(h, 5);    // version again
    PutBig32(h, 70);   // header size
    PutBig16(h, f.flavor);
    PutBig32(h, f.codedFrameSize);
    PutBig32(h, 0);
    PutBig32(h, 0);
    PutBig32(h, 0);
    PutBig16(h, f.subPacketH);
    PutBig16(h, f.frameSize);
    PutBig16(h, f.subPacketSize);
    PutBig16(h, 0);
    PutBig16(h, 0);
    PutBig16(h, 0);
    PutBig16(h, 0);
    PutBig16(h, f.sampleRate);  // at 54
    PutBig16(h, 0);
    PutBig16(h, f.sampleSize);  // at 58
    PutBig16(h, f.channels);
    // Four bytes only, leaving out the array's terminating zero.
    PutBytes(h, f.interleaver, 4);
    PutBytes(h, f.fourcc, 4);
    // These four bytes fill offsets 70 to 73, which puts the codec data length at 74.
    h.push_back(1);
    h.push_back(0);
    h.push_back(0);
    h.push_back(0);
    PutBig32(h, uint32_t(f.codecData.size()));  // at 74
    h.insert(h.end(), f.codecData.begin(), f.codecData.end());
    return h;
}

}  // namespace rmwrite
