// SPDX-License-Identifier: LGPL-2.1-or-later
// The decoder behind every handle. The handle constructs a fresh decoder per stream, calls Open
// once, then any number of Decode / GetOutput / Flush when Open gave 1, and finally Close and
// destruction (also after a failed Open).
#pragma once

#include <cstdint>

#include "common/host_records.h"

class RMVBBaseDecoder {
public:
    virtual ~RMVBBaseDecoder() = default;

    // 1 when ready to decode, 0 on failure. config may be null.
    virtual int32_t Open(const StreamFormat* format, const CodecConfig* config) = 0;
    // Gives back the codec instance and the buffers; safe to repeat, safe when never opened.
    virtual void Close() = 0;
    // Takes one packet (valid only during the call); returns the bytes consumed.
    virtual int32_t Decode(const uint8_t* data, int32_t size, int64_t time, int32_t syncFlag) = 0;
    // The decoder's own VideoPicture or AudioBlock, or null when nothing is waiting.
    virtual void* GetOutput() = 0;
    // Forgets what the decoder holds of the stream so far; the decoder stays open.
    virtual int32_t Flush() = 0;

    RMVBBaseDecoder() = default;
    RMVBBaseDecoder(const RMVBBaseDecoder&) = delete;
    RMVBBaseDecoder& operator=(const RMVBBaseDecoder&) = delete;
};
