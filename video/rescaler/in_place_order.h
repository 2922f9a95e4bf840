// SPDX-License-Identifier: LGPL-2.1-or-later
// The order in which a picture can be made within the frame that holds its source, so that no
// source row is overwritten before the last row that reads it is made. It depends on the four
// sizes alone, and the plane streamer follows it row for row.
#pragma once

#include "video/rescaler/plane_order.h"
#include "video/rescaler/plane_work.h"

namespace rmvb {

struct InPlaceOrder {
    bool possible;          // false: no order works, the picture is made through spare
    bool backward;          // planes from the last one made up to luma, each in backward runs
    PlaneOrder planes[3];   // per plane that is made (luma first), for the plane streamer
};

// Forward where it is safe (luma first, rows top down), else backward with each plane's lowest
// safe runsFrom, else not possible. Reads the prepared planes' offsets, sizes and row positions.
InPlaceOrder FindInPlaceOrder(const PreparedPlanes& prepared);

}  // namespace rmvb
