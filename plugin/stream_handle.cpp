// SPDX-License-Identifier: LGPL-2.1-or-later
#include "plugin/stream_handle.h"

#include "plugin/catalogue.h"
#include "common/make_owned.h"

// Runs a handle's decoder from creation to Close. OpenStream ends the old decoder only after the
// format and fourcc checks pass, so a call rejected there leaves it in use.
RMVBDecoder::~RMVBDecoder() { EndInner(); }

void RMVBDecoder::EndInner() {
    if (inner) {
        inner->Close();
        inner.reset();
    }
}

int32_t RMVBDecoder::OpenStream(const StreamFormat* format, const CodecConfig* config) {
    if (format == nullptr) return 0;
    if (!IsCataloguedFourcc(format->fourcc)) return 0;
    EndInner();
    kind = format->kind;
    inner = factory_(kind);
    if (!inner) return 0;
    return inner->Open(format, config);
}

RMVBDecoder* CreateOpenedHandle(DecoderFactory factory, const StreamFormat* format, const CodecConfig* config) {
    std::unique_ptr<RMVBDecoder> handle = MakeOwned<RMVBDecoder>(factory);
    if (!handle || handle->OpenStream(format, config) == 0) return nullptr;
    // From here on the caller owns the handle and must end it with ReleaseDecoder.
    return handle.release();
}
