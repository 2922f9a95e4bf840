// SPDX-License-Identifier: LGPL-2.1-or-later
// The object behind the host's handle: checks the fourcc, creates the decoder that fits the
// stream's media kind, opens it, and closes and destroys it at the end.
#pragma once

#include <cstdint>
#include <memory>

#include "common/base_decoder.h"
#include "common/host_records.h"
#include "plugin/decoder_factory.h"

namespace rmvb {

class RMVBDecoder final {
public:
    explicit RMVBDecoder(DecoderFactory factory = CreateStreamDecoder) : factory_(factory) {}
    ~RMVBDecoder();

    RMVBDecoder(const RMVBDecoder&) = delete;
    RMVBDecoder& operator=(const RMVBDecoder&) = delete;

    // 1 when a decoder for the stream is open and ready, 0 otherwise. A decoder whose Open
    // failed stays the inner decoder until the handle is destroyed.
    int32_t OpenStream(const StreamFormat* format, const CodecConfig* config);

    // The stream's decoder, owned by the handle; null until OpenStream creates one.
    RMVBBaseDecoder* Inner() const { return inner_.get(); }
    // The media kind of the last stream that passed the fourcc check; 0 before.
    int32_t Kind() const { return kind_; }

private:
    void EndInner();

    std::unique_ptr<RMVBBaseDecoder> inner_;
    int32_t kind_ = 0;
    DecoderFactory factory_;
};

}  // namespace rmvb
