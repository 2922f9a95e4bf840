// SPDX-License-Identifier: LGPL-2.1-or-later
#include "video/rescaler/picture_rescaler.h"

#include <cstring>

#include "video/rescaler/plane_streamer.h"
#include "video/rescaler/rescale_kernels.h"
#include "video/rescaler/rescale_plan.h"

namespace rmvb {

namespace {

// The rows a prepared pair streams through, in the room Prepare made for them.
StreamRows RowsIn(ByteBuffer& bytes, const PreparedPlanes& prepared) {
    return StreamRows{bytes.data(), prepared.slotWidth, bytes.data() + prepared.BlendedRowOffset()};
}

}  // namespace

bool PictureRescaler::Prepare(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t destinationWidth,
                              uint32_t destinationHeight, PreparedPlanes* prepared) {
    // Everything that may allocate happens here, before the first byte is written.
    return PreparePlanes(sourceWidth, sourceHeight, destinationWidth, destinationHeight, tables_, prepared) &&
           rows_.Reserve(prepared->RowBytes());
}

bool PictureRescaler::Reserve(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t destinationWidth,
                              uint32_t destinationHeight) {
    PreparedPlanes prepared;
    return Prepare(sourceWidth, sourceHeight, destinationWidth, destinationHeight, &prepared);
}

void PictureRescaler::MakePlanes(const PreparedPlanes& prepared, const uint8_t* source, uint8_t* destination) {
    const RescaleKernels kernels = ActiveRescaleKernels();
    const StreamRows rows = RowsIn(rows_, prepared);
    for (int n = 0; n < prepared.count; ++n) {
        PlaneWork w = prepared.planes[n];
        w.source = source + w.sourceOffset;
        w.destination = destination + w.destinationOffset;
        StreamPlane(kernels, rows, w, kApartOrder);
    }
}

const InPlaceOrder& PictureRescaler::OrderFor(const PreparedPlanes& prepared, uint32_t sourceWidth,
                                              uint32_t sourceHeight, uint32_t destinationWidth,
                                              uint32_t destinationHeight) {
    const uint32_t sizes[4] = {sourceWidth, sourceHeight, destinationWidth, destinationHeight};
    if (!orderMemo_.valid || std::memcmp(orderMemo_.sizes, sizes, sizeof sizes) != 0) {
        std::memcpy(orderMemo_.sizes, sizes, sizeof sizes);
        orderMemo_.order = FindInPlaceOrder(prepared);
        orderMemo_.valid = true;
    }
    return orderMemo_.order;
}

bool PictureRescaler::RescaleInPlace(uint8_t* frame, uint8_t* spare, size_t frameBytes, uint32_t sourceWidth,
                                     uint32_t sourceHeight, uint32_t destinationWidth, uint32_t destinationHeight) {
    PreparedPlanes prepared;
    if (!Prepare(sourceWidth, sourceHeight, destinationWidth, destinationHeight, &prepared)) return false;
    const uint64_t pictureBytes = uint64_t{destinationWidth} * destinationHeight * 3 / 2;
    if (prepared.plan.from.usedBytes > frameBytes || pictureBytes > frameBytes) return false;
    const size_t destinationBytes = static_cast<size_t>(pictureBytes);

    const InPlaceOrder& order = OrderFor(prepared, sourceWidth, sourceHeight, destinationWidth, destinationHeight);
    if (!order.possible) {
        // No order works within the frame: through spare, and copied back.
        MakePlanes(prepared, frame, spare);
        std::memcpy(frame, spare, destinationBytes);
    } else {
        MakePlanesInPlace(prepared, order, frame, spare, destinationBytes);
    }
    // A chroma plane that no source sample defines (a source side of 1) is black.
    for (int k = 1; k < 3; ++k) {
        const PlaneGeometry& d = prepared.plan.to.planes[k];
        if (!prepared.plan.planeActive[k]) std::memset(frame + d.offset, 128, size_t{d.width} * d.height);
    }
    return true;
}

void PictureRescaler::MakePlanesInPlace(const PreparedPlanes& prepared, const InPlaceOrder& order, uint8_t* frame,
                                        const uint8_t* spare, size_t destinationBytes) {
    const RescaleKernels kernels = ActiveRescaleKernels();
    const StreamRows rows = RowsIn(rows_, prepared);
    for (int n = 0; n < prepared.count; ++n) {
        const int k = order.backward ? prepared.count - 1 - n : n;
        PlaneWork w = prepared.planes[k];
        w.source = frame + w.sourceOffset;
        w.destination = frame + w.destinationOffset;
        StreamPlane(kernels, rows, w, order.planes[k]);
    }
    // The bytes no plane was made in come from spare, as a copy back from it would bring them.
    size_t at = 0;
    for (int n = 0; n < prepared.count; ++n) {
        const PlaneWork& w = prepared.planes[n];
        if (w.destinationOffset > at) std::memcpy(frame + at, spare + at, w.destinationOffset - at);
        at = w.destinationOffset + size_t{w.destinationWidth} * w.destinationHeight;
    }
    if (destinationBytes > at) std::memcpy(frame + at, spare + at, destinationBytes - at);
}

}  // namespace rmvb
