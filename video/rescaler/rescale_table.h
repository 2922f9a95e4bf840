// SPDX-License-Identifier: LGPL-2.1-or-later
// The positions of one (source length, destination length) pair, the same for every row of a
// plane (or every column), worked out once per size pair; and the row tables the kernels read.
#pragma once

#include <cstdint>

#include "common/nothrow_storage.h"
#include "video/rescaler/rescale_kernels.h"

// Source sample and fraction of every output of a line pair, from WalkLine; a fraction is 0 on
// the line's last sample.
class LinePositions {
public:
    // Describes the pair, rebuilding only when it changed; false when out of memory. Both
    // lengths are at least 1. Capacity kept from earlier pairs is reused.
    bool Prepare(uint32_t sourceLength, uint32_t destinationLength);

    const uint16_t* Position() const { return position_.data(); }
    const uint16_t* Fraction() const { return fraction_.data(); }

private:
    PodBuffer<uint16_t> position_;
    PodBuffer<uint16_t> fraction_;
    uint32_t sourceLength_ = 0;
    uint32_t destinationLength_ = 0;
};

class RowTableStorage {
public:
    // Makes the table describe the pair, rebuilding only when the pair changed; null when out
    // of memory. Both lengths are at least 1 and differ. Capacity kept from earlier pairs is
    // reused, so preparing each pair a stream announces once leaves room for all of them.
    const RowResampleTable* Prepare(uint32_t sourceLength, uint32_t destinationLength);

private:
    bool BuildBlocks();

    LinePositions positions_;
    PodBuffer<ShuffleBlock> blocks_;
    RowResampleTable table_{};
    bool built_ = false;
};
