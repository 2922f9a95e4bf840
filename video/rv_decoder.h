// The decoder for RealVideo streams (media kind 2).
#pragma once

#include "plugin/base_decoder.h"

class RVDecoder final : public RMVBBaseDecoder {
public:
    RVDecoder() = default;
    ~RVDecoder() override { Close(); }

    int32_t Open(const StreamFormat* format, const CodecConfig* config) override;
    void Close() override;
    int32_t Decode(const uint8_t* data, int32_t size, int64_t time, int32_t syncFlag) override;
    void* GetOutput() override;
    int32_t Flush() override;
};
