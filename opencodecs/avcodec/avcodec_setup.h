// SPDX-License-Identifier: LGPL-2.1-or-later
// libavcodec's process-wide state inside a host: its log is silenced (a DLL writes nothing to
// stderr), and every decoder is opened under one lock, because the decoders' one-time table set-up
// is not thread-safe in a build without a thread layer while hosts create decoders on several
// threads at once.
#pragma once

#include <cstddef>
#include <cstdint>

#include "opencodecs/avcodec/av_handles.h"

namespace opencodecs {

// A context for the decoder of `id` with one thread and the log silenced; null when libavcodec
// lacks the decoder or memory ran out.
CodecContext AllocateDecoder(AVCodecID id);

// Gives the context a copy of `size` bytes as extradata (zero padding behind it, as libavcodec
// requires); false when out of memory. A size of 0 leaves no extradata.
bool SetExtradata(AVCodecContext& context, const uint8_t* data, size_t size);

// avcodec_open2 under the process-wide set-up lock; libavcodec's status (negative on failure).
int OpenDecoder(AVCodecContext& context);

}  // namespace opencodecs
