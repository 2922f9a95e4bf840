// SPDX-License-Identifier: LGPL-2.1-or-later
#include "video/rescaler/rescale_table.h"

#include <cstring>

#include "video/rescaler/rescale_math.h"

bool LinePositions::Prepare(uint32_t sourceLength, uint32_t destinationLength) {
    if (sourceLength == sourceLength_ && destinationLength == destinationLength_) return true;
    sourceLength_ = 0;  // not valid until the new pair is complete
    destinationLength_ = 0;
    if (!position_.Resize(destinationLength) || !fraction_.Resize(destinationLength)) return false;
    // On the last sample the missing neighbour is the sample itself, which any weight blends to
    // the sample: the weight is kept at 0 there, so that no kernel reads past the line.
    WalkLine(sourceLength, destinationLength, [&](uint32_t i, uint32_t p, uint32_t f) {
        position_[i] = static_cast<uint16_t>(p);
        fraction_[i] = static_cast<uint16_t>(p + 1 < sourceLength ? f : 0);
    });
    sourceLength_ = sourceLength;
    destinationLength_ = destinationLength;
    return true;
}

const RowResampleTable* RowTableStorage::Prepare(uint32_t sourceLength, uint32_t destinationLength) {
    if (!built_ || table_.sourceLength != sourceLength || table_.destinationLength != destinationLength) {
        built_ = false;
        if (!positions_.Prepare(sourceLength, destinationLength)) return nullptr;
        const uint16_t* position = positions_.Position();
        const uint16_t* fraction = positions_.Fraction();
        const uint32_t last = sourceLength - 1;
        uint32_t pairCount = 0;
        while (pairCount + 1 < destinationLength && position[pairCount] < last) ++pairCount;
        table_.sourceLength = sourceLength;
        table_.destinationLength = destinationLength;
        table_.position = position;
        table_.fraction = fraction;
        table_.pairCount = pairCount;
        table_.halfFractions = 1;
        for (uint32_t i = 0; i < destinationLength; ++i) {
            if (fraction[i] != 0 && fraction[i] != 0x8000) table_.halfFractions = 0;
        }
        if (!BuildBlocks()) return nullptr;
        table_.blocks = blocks_.data();
        table_.blockCount = static_cast<uint32_t>(blocks_.size());
        built_ = true;
    }
    return &table_;
}

// Greedy: each block takes outputs while both neighbours stay within its window. The window
// starts at the block's first sample, or ends at the row's end near it, so no load leaves the
// row. Growing rows need at most 17 samples for 16 outputs, so 16 bytes nearly always do.
bool RowTableStorage::BuildBlocks() {
    blocks_.Clear();
    table_.fullStoreBlockCount = 0;
    const uint32_t sourceLength = table_.sourceLength;
    const uint32_t destinationLength = table_.destinationLength;
    const uint16_t* position = table_.position;
    const uint16_t* fraction = table_.fraction;
    const uint32_t windowBytes = destinationLength > sourceLength ? 16 : 32;
    table_.wideWindows = windowBytes == 32 ? 1 : 0;
    if (sourceLength < windowBytes) return true;
    const uint32_t last = sourceLength - 1;
    uint32_t i = 0;
    while (i < destinationLength) {
        ShuffleBlock block;
        std::memset(&block, 0, sizeof block);
        std::memset(block.highA, 0x80, sizeof block.highA);
        std::memset(block.highB, 0x80, sizeof block.highB);
        const uint32_t windowStart =
            position[i] < sourceLength - windowBytes ? position[i] : sourceLength - windowBytes;
        const auto place = [](uint8_t* low, uint8_t* high, uint32_t n, uint32_t index) {
            low[n] = index < 16 ? static_cast<uint8_t>(index) : 0x80;
            high[n] = index < 16 ? 0x80 : static_cast<uint8_t>(index - 16);
        };
        uint32_t n = 0;
        while (n < 16 && i + n < destinationLength) {
            const uint32_t p = position[i + n];
            const uint32_t f = fraction[i + n];
            // With f = 0 the upper neighbour has no weight; p keeps the window small.
            const uint32_t pb = (f != 0 && p < last) ? p + 1 : p;
            if (pb - windowStart >= windowBytes) break;
            // The kernel is symmetric: above 0x7FFF the neighbours trade places and weights.
            const bool swap = f > 0x7FFF;
            place(block.lowA, block.highA, n, (swap ? pb : p) - windowStart);
            place(block.lowB, block.highB, n, (swap ? p : pb) - windowStart);
            block.fraction[n] = static_cast<uint16_t>(swap ? 0xFFFF - f : f);
            ++n;
        }
        block.windowStart = static_cast<uint16_t>(windowStart);
        block.outputStart = static_cast<uint16_t>(i);
        block.count = static_cast<uint8_t>(n);
        if (!blocks_.PushBack(block)) return false;
        if (i + 16 <= destinationLength) table_.fullStoreBlockCount = static_cast<uint32_t>(blocks_.size());
        i += n;
    }
    return true;
}
