#include "video/rv_decoder.h"

// Placeholder until the video codec path lands: no stream opens.
int32_t RVDecoder::Open(const StreamFormat*, const CodecConfig*) { return 0; }
void RVDecoder::Close() {}
int32_t RVDecoder::Decode(const uint8_t*, int32_t size, int64_t, int32_t) { return size; }
void* RVDecoder::GetOutput() { return nullptr; }
int32_t RVDecoder::Flush() { return 0; }
