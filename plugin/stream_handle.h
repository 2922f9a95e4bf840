// SPDX-License-Identifier: LGPL-2.1-or-later
// The object behind the host's handle: checks the fourcc, creates the decoder that fits the
// stream's media kind, opens it, and closes and destroys it at the end.
#pragma once

#include <cstdint>
#include <memory>

#include "common/base_decoder.h"
#include "common/host_records.h"

// Makes the decoder for a media kind, or null for a kind no decoder serves (or no memory).
using DecoderFactory = std::unique_ptr<RMVBBaseDecoder> (*)(int32_t kind);

std::unique_ptr<RMVBBaseDecoder> CreateStreamDecoder(int32_t kind);

class RMVBDecoder {
public:
    explicit RMVBDecoder(DecoderFactory factory = CreateStreamDecoder) : factory_(factory) {}
    virtual ~RMVBDecoder();

    RMVBDecoder(const RMVBDecoder&) = delete;
    RMVBDecoder& operator=(const RMVBDecoder&) = delete;

    // 1 when a decoder for the stream is open and ready, 0 otherwise. A decoder whose Open
    // failed stays in `inner` until the handle is destroyed.
    int32_t OpenStream(const StreamFormat* format, const CodecConfig* config);

    std::unique_ptr<RMVBBaseDecoder> inner;
    int32_t kind = 0;  // media kind of the last stream that passed the fourcc check

private:
    void EndInner();

    DecoderFactory factory_;
};

// A new handle whose stream is open, or null. A failed opening (memory that ran out included)
// destroys the half-made handle, which closes its decoder and gives back whatever that decoder
// obtained.
RMVBDecoder* CreateOpenedHandle(DecoderFactory factory, const StreamFormat* format, const CodecConfig* config);
