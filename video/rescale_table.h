// Builds and keeps the per-row table of one (source length, destination length) pair: the
// positions are the same for every row of a plane, so they are worked out once per size pair.
#pragma once

#include <cstdint>

#include "plugin/owned.h"
#include "video/rescale_kernels.h"

class RowTableStorage {
public:
    // Room for destination rows of up to maxDestinationLength samples; false when out of memory.
    bool Reserve(uint32_t maxDestinationLength);
    // Makes the table describe the pair, rebuilding only when the pair changed; null when out
    // of memory. Both lengths are at least 1 and differ.
    const RowResampleTable* Prepare(uint32_t sourceLength, uint32_t destinationLength);

private:
    bool Build(uint32_t sourceLength, uint32_t destinationLength);
    bool BuildBlocks();

    PodBuffer<uint16_t> position_;
    PodBuffer<uint16_t> fraction_;
    PodBuffer<ShuffleBlock> blocks_;
    RowResampleTable table_{};
    bool built_ = false;
};
