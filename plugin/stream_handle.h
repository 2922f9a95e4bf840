// SPDX-License-Identifier: LGPL-2.1-or-later
// A handle for the host: made and opened in one step, or not at all.
#pragma once

#include "common/host_records.h"
#include "plugin/decoder_factory.h"
#include "plugin/rmvb_decoder.h"

namespace rmvb {

// A new handle whose stream is open, or null. A failed opening (memory that ran out included)
// destroys the half-made handle, which closes its decoder and gives back whatever that decoder
// obtained.
RMVBDecoder* CreateOpenedHandle(DecoderFactory factory, const StreamFormat* format, const CodecConfig* config);

}  // namespace rmvb
