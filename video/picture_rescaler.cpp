#include "video/picture_rescaler.h"

#include <cstring>

#include "video/rescale_kernels.h"
#include "video/rescale_plan.h"
#include "video/rescale_reference.h"

namespace {

// Exact 2x and 2:1 have kernels of their own; equal lengths are copied.
bool NeedsTable(uint32_t sourceLength, uint32_t destinationLength) {
    return sourceLength != 0 && destinationLength != 0 && sourceLength != destinationLength &&
           destinationLength != 2 * sourceLength && sourceLength != 2 * destinationLength;
}

void ResamplePlaneRows(const RescaleKernels& kernels, uint8_t* destination, uint32_t destinationLength,
                       const uint8_t* source, uint32_t sourceLength, uint32_t rowCount,
                       const RowResampleTable* table) {
    if (rowCount == 0 || destinationLength == 0 || sourceLength == 0) return;
    if (sourceLength == destinationLength) {
        std::memcpy(destination, source, size_t{rowCount} * destinationLength);
    } else if (destinationLength == 2 * sourceLength) {
        kernels.doubleRows(destination, source, rowCount, sourceLength);
    } else if (sourceLength == 2 * destinationLength) {
        kernels.halveRows(destination, source, rowCount, destinationLength);
    } else {
        kernels.resampleRowsTable(destination, source, rowCount, *table);
    }
}

// Each destination row blends two whole source rows with one weight pair: the same bytes as
// walking every column, read row by row.
void ResamplePlaneColumns(const RescaleKernels& kernels, uint8_t* destination, uint32_t destinationLength,
                          const uint8_t* source, uint32_t sourceLength, uint32_t width) {
    if (width == 0 || destinationLength == 0 || sourceLength == 0) return;
    if (sourceLength == destinationLength) {
        std::memcpy(destination, source, size_t{width} * destinationLength);
        return;
    }
    const uint32_t step = RescaleStep(sourceLength, destinationLength);
    const uint32_t last = sourceLength - 1;
    uint32_t position = 0;
    for (uint32_t j = 0; j + 1 < destinationLength; ++j) {
        const uint32_t p = position >> 16;
        const uint32_t f = position & 0xFFFF;
        const uint8_t* rowA = source + size_t{p} * width;
        uint8_t* to = destination + size_t{j} * width;
        // On the last row the missing neighbour is the row itself, which blends to the row.
        if (f == 0 || p == last) {
            std::memcpy(to, rowA, width);
        } else {
            kernels.blendRows(to, rowA, rowA + width, width, f);
        }
        position += step;
    }
    std::memcpy(destination + size_t{destinationLength - 1} * width, source + size_t{last} * width, width);
}

// Columns first, then rows, one destination row at a time: each row of the intermediate plane
// is made (a blend into rowBuffer, or the source row itself where it is a copy) and resampled
// at once, so the intermediate rows stay in the cache. The bytes are those of the two passes.
void ResamplePlaneColumnsThenRows(const RescaleKernels& kernels, uint8_t* destination, const PlaneGeometry& to,
                                  const uint8_t* source, const PlaneGeometry& from, const RowResampleTable* table,
                                  uint8_t* rowBuffer) {
    if (from.width == 0 || from.height == 0 || to.width == 0 || to.height == 0) return;
    const uint32_t width = from.width;
    const uint32_t step = RescaleStep(from.height, to.height);
    const uint32_t last = from.height - 1;
    uint32_t position = 0;
    for (uint32_t j = 0; j < to.height; ++j) {
        const uint32_t p = j + 1 < to.height ? position >> 16 : last;
        const uint32_t f = j + 1 < to.height ? position & 0xFFFF : 0;
        const uint8_t* row = source + size_t{p} * width;
        if (f != 0 && p != last) {
            kernels.blendRows(rowBuffer, row, row + width, width, f);
            row = rowBuffer;
        }
        ResamplePlaneRows(kernels, destination + size_t{j} * to.width, to.width, row, width, 1, table);
        position += step;
    }
}

}  // namespace

bool PictureRescaler::Reserve(uint32_t maxWidth, uint32_t maxHeight) {
    PictureGeometry largest{};
    if (!DescribePackedPicture(maxWidth, maxHeight, &largest)) return false;
    return intermediate_.Reserve(largest.usedBytes) && lumaRows_.Reserve(maxWidth) && chromaRows_.Reserve(maxWidth >> 1);
}

bool PictureRescaler::RescalePicture(const uint8_t* source, uint32_t sourceWidth, uint32_t sourceHeight,
                                     uint8_t* destination, uint32_t destinationWidth, uint32_t destinationHeight) {
    PictureGeometry from{};
    PictureGeometry to{};
    if (!DescribePicture(sourceWidth, sourceHeight, &from) ||
        !DescribePicture(destinationWidth, destinationHeight, &to)) {
        return false;
    }
    const RescalePasses passes = ChooseRescalePasses(sourceWidth, sourceHeight, destinationWidth, destinationHeight);
    // Rows first needs the whole intermediate picture (dW x sH); columns first only one row of it.
    PictureGeometry between{};
    size_t workingBytes = 0;
    if (passes == RescalePasses::RowsThenColumns) {
        if (!DescribePackedPicture(destinationWidth, sourceHeight, &between)) return false;
        workingBytes = between.usedBytes;
    } else if (passes == RescalePasses::ColumnsThenRows) {
        workingBytes = sourceWidth;
    }

    // Everything that may allocate happens before the first byte is written.
    const RowResampleTable* rowTables[3] = {nullptr, nullptr, nullptr};
    if (!intermediate_.Reserve(workingBytes)) return false;
    if (NeedsTable(from.planes[0].width, to.planes[0].width)) {
        rowTables[0] = lumaRows_.Prepare(from.planes[0].width, to.planes[0].width);
        if (rowTables[0] == nullptr) return false;
    }
    if (NeedsTable(from.planes[1].width, to.planes[1].width)) {
        rowTables[1] = rowTables[2] = chromaRows_.Prepare(from.planes[1].width, to.planes[1].width);
        if (rowTables[1] == nullptr) return false;
    }

    // A plane whose source has no samples is left alone by both passes, so that the second pass
    // never reads an intermediate plane that the first one did not write.
    bool planeActive[3];
    for (int k = 0; k < 3; ++k) planeActive[k] = from.planes[k].width != 0 && from.planes[k].height != 0;
    const RescaleKernels& kernels = ActiveRescaleKernels();
    const auto horizontal = [&](const uint8_t* in, const PictureGeometry& inGeometry, uint8_t* out,
                                const PictureGeometry& outGeometry) {
        for (int k = 0; k < 3; ++k) {
            if (!planeActive[k]) continue;
            const PlaneGeometry& s = inGeometry.planes[k];
            const PlaneGeometry& d = outGeometry.planes[k];
            ResamplePlaneRows(kernels, out + d.offset, d.width, in + s.offset, s.width, s.height, rowTables[k]);
        }
    };
    const auto vertical = [&](const uint8_t* in, const PictureGeometry& inGeometry, uint8_t* out,
                              const PictureGeometry& outGeometry) {
        for (int k = 0; k < 3; ++k) {
            if (!planeActive[k]) continue;
            const PlaneGeometry& s = inGeometry.planes[k];
            const PlaneGeometry& d = outGeometry.planes[k];
            ResamplePlaneColumns(kernels, out + d.offset, d.height, in + s.offset, s.height, s.width);
        }
    };
    uint8_t* middle = intermediate_.data();
    switch (passes) {
    case RescalePasses::Copy:
    case RescalePasses::RowsOnly:
        horizontal(source, from, destination, to);
        break;
    case RescalePasses::ColumnsOnly:
        vertical(source, from, destination, to);
        break;
    case RescalePasses::RowsThenColumns:
        horizontal(source, from, middle, between);
        vertical(middle, between, destination, to);
        break;
    case RescalePasses::ColumnsThenRows:
        for (int k = 0; k < 3; ++k) {
            if (!planeActive[k]) continue;
            ResamplePlaneColumnsThenRows(kernels, destination + to.planes[k].offset, to.planes[k],
                                         source + from.planes[k].offset, from.planes[k], rowTables[k], middle);
        }
        break;
    }
    return true;
}
