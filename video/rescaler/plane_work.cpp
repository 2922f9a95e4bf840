// SPDX-License-Identifier: LGPL-2.1-or-later
#include "video/rescaler/plane_work.h"

#include <algorithm>

namespace rmvb {

namespace {

// Plane k of the plan, its tables prepared; false when a table could not get its memory.
bool PreparePlane(const RescalePlan& plan, int k, PlaneTables& tables, PlaneWork* work) {
    const PlaneGeometry& s = plan.from.planes[k];
    const PlaneGeometry& d = plan.to.planes[k];
    PlaneWork& w = *work;
    // Pointers left null carry meaning: without verticalPositions the streamer gives destination
    // row j source row j with fraction 0.
    w = PlaneWork{};
    w.sourceWidth = s.width;
    w.sourceHeight = s.height;
    w.destinationWidth = d.width;
    w.destinationHeight = d.height;
    w.sourceOffset = s.offset;
    w.destinationOffset = d.offset;
    const bool widthChanges = s.width != d.width;
    const bool heightChanges = s.height != d.height;
    // A plane that keeps its width or height goes columns first whatever the plan says, so a
    // rows-first plane has vertical positions and is not Horizontal::Copy.
    w.route = plan.passes == RescalePasses::RowsThenColumns && widthChanges && heightChanges ? Route::RowsFirst
                                                                                             : Route::ColumnsFirst;
    // Exact ratios need no table: 320 to 640 doubles and 640 to 320 halves, while 320 to 480 goes
    // through the table.
    if (!widthChanges) {
        w.horizontal = Horizontal::Copy;
    } else if (d.width == 2 * s.width) {
        w.horizontal = Horizontal::Double;
    } else if (s.width == 2 * d.width) {
        w.horizontal = Horizontal::Halve;
    } else {
        w.horizontal = Horizontal::Table;
        // Planes 1 and 2 share one table storage, which works because both chroma planes have the
        // same size.
        w.rowTable = (k == 0 ? tables.lumaRowTable : tables.chromaRowTable).Prepare(s.width, d.width);
        if (w.rowTable == nullptr) return false;
    }
    if (heightChanges) {
        LinePositions& positions = k == 0 ? tables.lumaVerticalPositions : tables.chromaVerticalPositions;
        if (!positions.Prepare(s.height, d.height)) return false;
        // Points into the caller's tables, which must stay prepared for this pair until the planes
        // are made.
        w.verticalPositions = &positions;
    }
    return true;
}

}  // namespace

bool PreparePlanes(uint32_t sourceWidth, uint32_t sourceHeight, uint32_t destinationWidth, uint32_t destinationHeight,
                   PlaneTables& tables, PreparedPlanes* prepared) {
    *prepared = PreparedPlanes{};
    RescalePlan& plan = prepared->plan;
    if (!PlanRescale(sourceWidth, sourceHeight, destinationWidth, destinationHeight, &plan)) return false;
    for (int k = 0; k < 3; ++k) {
        if (!PlaneIsMade(plan, k)) continue;
        // Indexed by count, not k, so skipped planes leave no gap.
        PlaneWork& w = prepared->planes[prepared->count++];
        if (!PreparePlane(plan, k, tables, &w)) return false;
        // Rows-first keeps two resampled rows; a resampled row staged in place takes one.
        const bool widthChanges = w.horizontal != Horizontal::Copy;
        if (w.route == Route::RowsFirst || widthChanges) {
            // The maximum over the planes, which share the slots: luma 320 and chroma 160 wide
            // give 320.
            prepared->slotWidth = std::max<size_t>(prepared->slotWidth, w.destinationWidth);
            prepared->slotCount = std::max<size_t>(prepared->slotCount, w.route == Route::RowsFirst ? 2 : 1);
        }
        if (w.route == Route::ColumnsFirst && w.verticalPositions != nullptr) {
            // Blending comes before resampling, hence the source width; with equal widths this
            // also fits a blended row staged in place.
            prepared->blendedRowBytes = std::max<size_t>(prepared->blendedRowBytes, w.sourceWidth);
        }
    }
    return true;
}

}  // namespace rmvb
