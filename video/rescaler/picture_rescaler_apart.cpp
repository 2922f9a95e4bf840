// SPDX-License-Identifier: LGPL-2.1-or-later
// The rescale from one buffer into another, which only the judges of the rescaler call: the
// decoder's pictures take RescaleInPlace.
#include "video/rescaler/picture_rescaler.h"

namespace rmvb {

bool PictureRescaler::RescalePicture(const uint8_t* source, uint32_t sourceWidth, uint32_t sourceHeight,
                                     uint8_t* destination, uint32_t destinationWidth, uint32_t destinationHeight) {
    PreparedPlanes prepared;
    if (!Prepare(sourceWidth, sourceHeight, destinationWidth, destinationHeight, &prepared)) return false;
    MakePlanes(prepared, source, destination);
    return true;
}

}  // namespace rmvb
