// SPDX-License-Identifier: LGPL-2.1-or-later
#include "video/rescaler/picture_rescaler.h"

#include <algorithm>
#include <cstring>

#include "video/rescaler/plane_streamer.h"
#include "video/rescaler/rescale_kernels.h"
#include "video/rescaler/rescale_plan.h"

// Rescales planar 4:2:0 pictures plane by plane, from one buffer into another or within the frame
// that holds the source. Prepare turns the four sizes into a packed list of plane jobs and does
// the allocating; MakePlanes or MakePlanesInPlace then binds the jobs to buffers and passes each
// to StreamPlane. The jobs point into tables and position lists owned by the rescaler, and the row
// strip is shared too, so a Prepared must be used before the next Prepare call.
struct PictureRescaler::Prepared {
    RescalePlan plan;
    PlaneWork planes[3];  // the planes with samples on both sides, luma first
    int count;
    size_t slotWidth;         // the two slots of the rows-first route lead the strip buffer
    size_t blendedRowOffset;  // the blended row of the columns-first route follows them
};

// On false the list may be half filled and must not be used. Offsets are stored rather than
// pointers, so the same list can be aimed at the destination, at spare or back at the frame.
bool PictureRescaler::Prepare(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t destinationWidth,
                              uint32_t destinationHeight, Prepared* prepared) {
    RescalePlan& plan = prepared->plan;
    if (!PlanRescale(sourceWidth, sourceHeight, destinationWidth, destinationHeight, &plan)) return false;
    prepared->count = 0;
    size_t slotWidth = 0;
    size_t slotCount = 0;
    size_t rowBytes = 0;
    // Everything that may allocate happens here, before the first byte is written.
    {
        for (int k = 0; k < 3; ++k) {
            const PlaneGeometry& s = plan.from.planes[k];
            const PlaneGeometry& d = plan.to.planes[k];
            if (!PlaneIsMade(plan, k)) continue;
            PlaneWork& w = prepared->planes[prepared->count++];
            w = PlaneWork{};
            w.sourceWidth = s.width;
            w.sourceHeight = s.height;
            w.destinationWidth = d.width;
            w.destinationHeight = d.height;
            w.sourceOffset = s.offset;
            w.destinationOffset = d.offset;
            const bool widthChanges = s.width != d.width;
            const bool heightChanges = s.height != d.height;
            // Decided per plane, because halved sides can stay equal where luma changes: width 5
            // to 4 leaves chroma at 2 to 2, and that plane goes columns first even in a rows-first
            // plan.
            w.route = plan.passes == RescalePasses::RowsThenColumns && widthChanges && heightChanges
                          ? Route::RowsFirst
                          : Route::ColumnsFirst;
            if (!widthChanges) {
                w.horizontal = Horizontal::Copy;
            } else if (d.width == 2 * s.width) {
                w.horizontal = Horizontal::Double;
            } else if (s.width == 2 * d.width) {
                w.horizontal = Horizontal::Halve;
            } else {
                w.horizontal = Horizontal::Table;
                // Both chroma planes have the same widths and share one table. Luma needs its own,
                // since its pointer must stay valid while chroma is prepared.
                w.rowTable = (k == 0 ? lumaRowTable_ : chromaRowTable_).Prepare(s.width, d.width);
                if (w.rowTable == nullptr) return false;
            }
            if (heightChanges) {
                LinePositions& positions = k == 0 ? lumaVerticalPositions_ : chromaVerticalPositions_;
                if (!positions.Prepare(s.height, d.height)) return false;
                w.verticalPositions = &positions;
            }
            // Rows-first keeps two resampled rows; a resampled row staged in place takes one.
            if (w.route == Route::RowsFirst || widthChanges) {
                // Width and count are maximised separately, so the strip fits whichever plane
                // needs more. With luma 5 to 4 rows first and chroma 2 to 2 changing height, two
                // slots of 4 bytes and a blended row of 2 make 10 bytes, the row starting at 8.
                slotWidth = std::max<size_t>(slotWidth, d.width);
                slotCount = std::max<size_t>(slotCount, w.route == Route::RowsFirst ? 2 : 1);
            }
            // Blending comes before the width changes, so this row has the source width.
            if (w.route == Route::ColumnsFirst && heightChanges) rowBytes = std::max<size_t>(rowBytes, s.width);
        }
        if (!rows_.Reserve(slotCount * slotWidth + rowBytes)) return false;
    }
    prepared->slotWidth = slotWidth;
    prepared->blendedRowOffset = slotCount * slotWidth;
    return true;
}

// The job list is dropped; what remains is the storage and tables for exactly these sizes. Another
// size pair may still allocate later.
bool PictureRescaler::Reserve(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t destinationWidth,
                              uint32_t destinationHeight) {
    Prepared prepared;
    return Prepare(sourceWidth, sourceHeight, destinationWidth, destinationHeight, &prepared);
}

// A destination plane that is not made keeps its old bytes here, whereas RescaleInPlace sets such
// chroma to 128.
bool PictureRescaler::RescalePicture(const uint8_t* source, uint32_t sourceWidth, uint32_t sourceHeight,
                                     uint8_t* destination, uint32_t destinationWidth, uint32_t destinationHeight) {
    Prepared prepared;
    if (!Prepare(sourceWidth, sourceHeight, destinationWidth, destinationHeight, &prepared)) return false;
    MakePlanes(prepared, source, destination);
    return true;
}

void PictureRescaler::MakePlanes(Prepared& prepared, const uint8_t* source, uint8_t* destination) {
    const RescaleKernels kernels = ActiveRescaleKernels();
    const StreamRows rows{rows_.data(), prepared.slotWidth, rows_.data() + prepared.blendedRowOffset};
    for (int n = 0; n < prepared.count; ++n) {
        PlaneWork& w = prepared.planes[n];
        w.source = source + w.sourceOffset;
        w.destination = destination + w.destinationOffset;
        StreamPlane(kernels, rows, w, false, false, 0);
    }
}

// Both frame and spare must hold the whole destination picture, as spare is read even when the
// planes are made in place.
bool PictureRescaler::RescaleInPlace(uint8_t* frame, uint8_t* spare, size_t frameBytes, uint32_t sourceWidth,
                                     uint32_t sourceHeight, uint32_t destinationWidth, uint32_t destinationHeight) {
    Prepared prepared;
    if (!Prepare(sourceWidth, sourceHeight, destinationWidth, destinationHeight, &prepared)) return false;
    // Taken in 64 bits, since sides near 65535 would overflow 32. Odd sizes count more bytes than
    // samples: 5x5 gives 37, against 25 + 4 + 4 = 33.
    const uint64_t pictureBytes = uint64_t{destinationWidth} * destinationHeight * 3 / 2;
    if (prepared.plan.from.usedBytes > frameBytes || pictureBytes > frameBytes) return false;
    const size_t destinationBytes = static_cast<size_t>(pictureBytes);

    const uint32_t sizes[4] = {sourceWidth, sourceHeight, destinationWidth, destinationHeight};
    // The order follows from the sizes alone, so the row-by-row search runs again only when one of
    // them changes. A result of not possible is remembered as well.
    if (!orderMemo_.valid || std::memcmp(orderMemo_.sizes, sizes, sizeof sizes) != 0) {
        std::memcpy(orderMemo_.sizes, sizes, sizeof sizes);
        orderMemo_.order = FindInPlaceOrder(sourceWidth, sourceHeight, destinationWidth, destinationHeight);
        orderMemo_.valid = true;
    }
    const InPlaceOrder& order = orderMemo_.order;
    if (!order.possible) {
        // No order works within the frame: through spare, and copied back.
        MakePlanes(prepared, frame, spare);
        std::memcpy(frame, spare, destinationBytes);
    } else {
        MakePlanesInPlace(prepared, order, frame, spare, destinationBytes);
    }
    // A chroma plane that no source sample defines (a source side of 1) is black.
    for (int k = 1; k < 3; ++k) {
        // This has to come last: an earlier fill could overwrite source rows still to be read, and
        // the copies from spare would cover it.
        const PlaneGeometry& d = prepared.plan.to.planes[k];
        if (!prepared.plan.planeActive[k]) std::memset(frame + d.offset, 128, size_t{d.width} * d.height);
    }
    return true;
}

void PictureRescaler::MakePlanesInPlace(Prepared& prepared, const InPlaceOrder& order, uint8_t* frame,
                                        const uint8_t* spare, size_t destinationBytes) {
    PlaneWork* planes = prepared.planes;
    const RescaleKernels kernels = ActiveRescaleKernels();
    const StreamRows rows{rows_.data(), prepared.slotWidth, rows_.data() + prepared.blendedRowOffset};
    for (int n = 0; n < prepared.count; ++n) {
        // Backward with three planes gives 2, 1, 0, the sequence FindInPlaceOrder checked. Its
        // runsFrom uses the same packed index, not the plane number.
        const int k = order.backward ? prepared.count - 1 - n : n;
        PlaneWork& w = planes[k];
        w.source = frame + w.sourceOffset;
        w.destination = frame + w.destinationOffset;
        StreamPlane(kernels, rows, w, true, order.backward, order.runsFrom[k]);
    }
    // The bytes no plane was made in come from spare, as a copy back from it would bring them.
    size_t at = 0;
    // Runs only after every plane is made, because the gaps may still hold source samples until
    // then. It goes in ascending offsets whatever the making order, as at only moves forward.
    for (int n = 0; n < prepared.count; ++n) {
        const PlaneWork& w = planes[n];
        if (w.destinationOffset > at) std::memcpy(frame + at, spare + at, w.destinationOffset - at);
        at = w.destinationOffset + size_t{w.destinationWidth} * w.destinationHeight;
    }
    if (destinationBytes > at) std::memcpy(frame + at, spare + at, destinationBytes - at);
}
