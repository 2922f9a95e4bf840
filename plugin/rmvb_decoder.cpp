// SPDX-License-Identifier: LGPL-2.1-or-later
#include "plugin/rmvb_decoder.h"

#include "plugin/catalogue.h"

namespace rmvb {

// Keeps at most one decoder per handle: OpenStream rejects a null format or an uncatalogued fourcc
// before touching the current decoder, then closes that one before creating the next.
RMVBDecoder::~RMVBDecoder() { EndInner(); }

void RMVBDecoder::EndInner() {
    if (inner_) {
        inner_->Close();
        inner_.reset();
    }
}

int32_t RMVBDecoder::OpenStream(const StreamFormat* format, const CodecConfig* config) {
    if (format == nullptr) return 0;
    if (!IsCataloguedFourcc(format->fourcc)) return 0;
    EndInner();
    kind_ = format->kind;
    inner_ = factory_(kind_);
    if (!inner_) return 0;
    return inner_->Open(format, config);
}

}  // namespace rmvb
