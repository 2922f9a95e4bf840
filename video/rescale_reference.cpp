/*
 * Rescales a picture one line at a time: both passes end in ResampleLine, which sees a row as
 * samples 1 byte apart and a column as samples one row apart. RescalePictureReference works out
 * the layouts, lets the plan choose the passes and runs them plane by plane. When both directions
 * change, the first pass fills an intermediate picture that the second one reads.
 */
#include "video/rescale_reference.h"

#include <cstring>

#include "plugin/owned.h"
#include "video/rescale_plan.h"

// Walks the source in 16.16 steps, the high half of position choosing the sample and the low half
// its neighbour's weight. Stretching samples 10, 20 to five outputs gives step 131072 / 5 = 26214
// and positions 0, 26214, 52428 and 78642. The last of these has p = 1 and f = 13106, past the
// final sample's start, so it blends 20 with 20. The outputs are 10, 14, 18, 20 and the final 20.
void ResampleLine(uint8_t* destination, uint32_t destinationLength, uint32_t destinationStep, const uint8_t* source,
                  uint32_t sourceLength, uint32_t sourceStep) {
    if (destinationLength == 0 || sourceLength == 0) return;
    const uint32_t step = RescaleStep(sourceLength, destinationLength);
    const uint32_t last = sourceLength - 1;
    uint32_t position = 0;
    for (uint32_t i = 0; i + 1 < destinationLength; ++i) {
        const uint32_t p = position >> 16;
        const uint32_t f = position & 0xFFFF;
        const uint32_t a = source[p * sourceStep];
        const uint32_t b = p < last ? source[(p + 1) * sourceStep] : a;
        destination[i * destinationStep] = InterpolateSample(a, b, f);
        // The step is rounded down, so position stays below sourceLength << 16: p never passes
        // last, and 32 bits suffice for lengths below 65536.
        position += step;
    }
    destination[(destinationLength - 1) * destinationStep] = source[last * sourceStep];
}

void ResampleRows(uint32_t rowCount, uint8_t* destination, uint32_t destinationLength, const uint8_t* source,
                  uint32_t sourceLength) {
    for (uint32_t r = 0; r < rowCount; ++r) {
        uint8_t* to = destination + size_t{r} * destinationLength;
        const uint8_t* from = source + size_t{r} * sourceLength;
        if (sourceLength == destinationLength) {
            // memcpy needs valid pointers even for zero bytes, and an empty plane may have none.
            if (destinationLength != 0) std::memcpy(to, from, destinationLength);
        } else {
            ResampleLine(to, destinationLength, 1, from, sourceLength, 1);
        }
    }
}

void ResampleColumns(uint32_t columnCount, uint8_t* destination, uint32_t destinationLength, const uint8_t* source,
                     uint32_t sourceLength) {
    if (sourceLength == destinationLength) {
        const size_t bytes = size_t{columnCount} * destinationLength;
        if (bytes != 0) std::memcpy(destination, source, bytes);
        return;
    }
    // A column of no samples has nothing to read or write (and the plane may have no storage).
    if (destinationLength == 0 || sourceLength == 0) return;
    // Column c starts at byte c and moves down by columnCount: in a plane 4 wide, column 1 reads
    // bytes 1, 5, 9.
    for (uint32_t c = 0; c < columnCount; ++c) {
        ResampleLine(destination + c, destinationLength, columnCount, source + c, sourceLength, columnCount);
    }
}

namespace {

// A plane whose source has no samples is left alone by both passes, so that the second pass
// never reads an intermediate plane that the first one did not write.
void HorizontalPass(const uint8_t* source, const PictureGeometry& from, uint8_t* destination,
                    const PictureGeometry& to, const bool* planeActive) {
    // The row count comes from the source side, so both geometries must agree on plane heights.
    for (int k = 0; k < 3; ++k) {
        if (!planeActive[k]) continue;
        const PlaneGeometry& s = from.planes[k];
        const PlaneGeometry& d = to.planes[k];
        ResampleRows(s.height, destination + d.offset, d.width, source + s.offset, s.width);
    }
}

// Here the width comes from the source side, so both geometries must agree on plane widths.
void VerticalPass(const uint8_t* source, const PictureGeometry& from, uint8_t* destination,
                  const PictureGeometry& to, const bool* planeActive) {
    for (int k = 0; k < 3; ++k) {
        if (!planeActive[k]) continue;
        const PlaneGeometry& s = from.planes[k];
        const PlaneGeometry& d = to.planes[k];
        ResampleColumns(s.width, destination + d.offset, d.height, source + s.offset, s.height);
    }
}

}  // namespace

// Every step that can fail comes before the first pass, which is why a false return leaves the
// destination untouched.
bool RescalePictureReference(const uint8_t* source, uint32_t sourceWidth, uint32_t sourceHeight,
                             uint8_t* destination, uint32_t destinationWidth, uint32_t destinationHeight) {
    PictureGeometry from{};
    PictureGeometry to{};
    if (!DescribePicture(sourceWidth, sourceHeight, &from) ||
        !DescribePicture(destinationWidth, destinationHeight, &to)) {
        return false;
    }
    const RescalePasses passes = ChooseRescalePasses(sourceWidth, sourceHeight, destinationWidth, destinationHeight);
    PictureGeometry between{};
    PodBuffer<uint8_t> intermediate;
    if (passes == RescalePasses::RowsThenColumns || passes == RescalePasses::ColumnsThenRows) {
        const bool rowsFirst = passes == RescalePasses::RowsThenColumns;
        // The intermediate has the new size only in the direction resampled first: 320x240 to
        // 640x480 goes through 640x240 with rows first, or 320x480 with columns first.
        if (!DescribePackedPicture(rowsFirst ? destinationWidth : sourceWidth,
                                   rowsFirst ? sourceHeight : destinationHeight, &between)) {
            return false;
        }
        if (!intermediate.Resize(size_t{between.usedBytes} + 1)) return false;  // +1: never a null data()
    }
    bool planeActive[3];
    for (int k = 0; k < 3; ++k) planeActive[k] = from.planes[k].width != 0 && from.planes[k].height != 0;
    switch (passes) {
    // With equal widths the horizontal pass copies each row, so it serves for a plain copy too.
    case RescalePasses::Copy:
    case RescalePasses::RowsOnly:
        HorizontalPass(source, from, destination, to, planeActive);
        break;
    case RescalePasses::ColumnsOnly:
        VerticalPass(source, from, destination, to, planeActive);
        break;
    // The two orders are not interchangeable: each pass rounds to 8 bits, so swapping them can
    // change the resulting bytes.
    case RescalePasses::RowsThenColumns:
        HorizontalPass(source, from, intermediate.data(), between, planeActive);
        VerticalPass(intermediate.data(), between, destination, to, planeActive);
        break;
    case RescalePasses::ColumnsThenRows:
        VerticalPass(source, from, intermediate.data(), between, planeActive);
        HorizontalPass(intermediate.data(), between, destination, to, planeActive);
        break;
    }
    return true;
}
