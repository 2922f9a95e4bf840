// SPDX-License-Identifier: LGPL-2.1-or-later
// Makes the destination rows of one plane of a picture from its source rows, in the order the
// rescaler asks for (forward, or the backward runs of an in-place order), within one frame or
// from one buffer into another. The rows it streams through are the caller's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "video/rescaler/plane_order.h"
#include "video/rescaler/plane_work.h"
#include "video/rescaler/rescale_kernels.h"

namespace rmvb {

// The rows a plane streams through: two slots of slotWidth bytes (resampled rows of the
// rows-first route, and a row staged in place), and the widest blended row of the columns-first
// route.
struct StreamRows {
    uint8_t* slots;
    size_t slotWidth;
    uint8_t* blendedRow;
};

// Makes every destination row of w (its source and destination set) in the given order: apart,
// or in place in an order that FindInPlaceOrder found for the plane.
void StreamPlane(const RescaleKernels& kernels, const StreamRows& rows, const PlaneWork& w, const PlaneOrder& order);

}  // namespace rmvb
