#include "video/rescale_table.h"

#include <cstring>

#include "video/rescale_reference.h"

bool RowTableStorage::Reserve(uint32_t maxDestinationLength) {
    // A block holds at least one output.
    return position_.Reserve(maxDestinationLength) && fraction_.Reserve(maxDestinationLength) &&
           blocks_.Reserve(maxDestinationLength);
}

const RowResampleTable* RowTableStorage::Prepare(uint32_t sourceLength, uint32_t destinationLength) {
    if (!built_ || table_.sourceLength != sourceLength || table_.destinationLength != destinationLength) {
        built_ = false;
        if (!Build(sourceLength, destinationLength)) return nullptr;
        built_ = true;
    }
    return &table_;
}

bool RowTableStorage::Build(uint32_t sourceLength, uint32_t destinationLength) {
    if (!position_.Resize(destinationLength) || !fraction_.Resize(destinationLength)) return false;
    const uint32_t step = RescaleStep(sourceLength, destinationLength);
    const uint32_t last = sourceLength - 1;
    uint32_t position = 0;
    for (uint32_t i = 0; i + 1 < destinationLength; ++i) {
        position_[i] = static_cast<uint16_t>(position >> 16);
        fraction_[i] = static_cast<uint16_t>(position & 0xFFFF);
        position += step;
    }
    position_[destinationLength - 1] = static_cast<uint16_t>(last);
    fraction_[destinationLength - 1] = 0;

    uint32_t pairCount = 0;
    while (pairCount + 1 < destinationLength && position_[pairCount] < last) ++pairCount;

    table_.sourceLength = sourceLength;
    table_.destinationLength = destinationLength;
    table_.pairCount = pairCount;
    table_.halfFractions = 1;
    for (const uint16_t f : fraction_) {
        if (f != 0 && f != 0x8000) table_.halfFractions = 0;
    }
    if (!BuildBlocks()) return false;
    table_.position = position_.data();
    table_.fraction = fraction_.data();
    table_.blocks = blocks_.data();
    table_.blockCount = static_cast<uint32_t>(blocks_.size());
    return true;
}

// Greedy: each block takes outputs while both neighbours stay within its window. The window
// starts at the block's first sample, or ends at the row's end near it, so no load leaves the
// row. Growing rows need at most 17 samples for 16 outputs, so 16 bytes nearly always do.
bool RowTableStorage::BuildBlocks() {
    blocks_.Clear();
    table_.fullStoreBlockCount = 0;
    const uint32_t sourceLength = table_.sourceLength;
    const uint32_t destinationLength = table_.destinationLength;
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
            position_[i] < sourceLength - windowBytes ? position_[i] : sourceLength - windowBytes;
        const auto place = [](uint8_t* low, uint8_t* high, uint32_t n, uint32_t index) {
            low[n] = index < 16 ? static_cast<uint8_t>(index) : 0x80;
            high[n] = index < 16 ? 0x80 : static_cast<uint8_t>(index - 16);
        };
        uint32_t n = 0;
        while (n < 16 && i + n < destinationLength) {
            const uint32_t p = position_[i + n];
            const uint32_t f = fraction_[i + n];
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
