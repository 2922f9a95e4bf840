#include "audio/ra_decoder.h"

// Placeholder until the audio codec path lands: no stream opens.
int32_t RADecoder::Open(const StreamFormat*, const CodecConfig*) { return 0; }
void RADecoder::Close() {}
int32_t RADecoder::Decode(const uint8_t*, int32_t size, int64_t, int32_t) { return size; }
void* RADecoder::GetOutput() { return nullptr; }
int32_t RADecoder::Flush() { return 0; }
