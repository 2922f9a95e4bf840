// Resamples a planar 4:2:0 picture between sizes with separable linear interpolation in 16.16
// fixed point. The C kernels in rescale_reference define the result; the shipped path must
// match them byte for byte.
#pragma once

#include <cstdint>

#include "plugin/owned.h"
#include "video/rescale_table.h"

class PictureRescaler {
public:
    // Makes room for pictures of up to maxWidth x maxHeight on either side, so that rescaling
    // between such sizes allocates nothing later. False when memory is short or the size is
    // beyond what the picture layout can address.
    bool Reserve(uint32_t maxWidth, uint32_t maxHeight);

    // Reads the source picture at sourceWidth x sourceHeight and writes the whole destination
    // picture at destinationWidth x destinationHeight. False (nothing written) only when
    // working storage for a size beyond the reserved one could not be obtained, or a size is
    // beyond the layout's limits (a side above 65535, or planes past 32-bit offsets).
    bool RescalePicture(const uint8_t* source, uint32_t sourceWidth, uint32_t sourceHeight, uint8_t* destination,
                        uint32_t destinationWidth, uint32_t destinationHeight);

private:
    PodBuffer<uint8_t> intermediate_;  // the picture between the two passes
    RowTableStorage lumaRows_;           // positions of the last luma width pair
    RowTableStorage chromaRows_;         // and of the last chroma width pair
};
