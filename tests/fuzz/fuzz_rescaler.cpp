// SPDX-License-Identifier: LGPL-2.1-or-later
// Fuzzes the picture rescaler at a fuzzed kernel level: fuzzed source and destination sizes
// (most pictures a few thousand pixels, larger and long thin ones rare, so that a run goes deep)
// and picture bytes. The rescale into a buffer of its own and the decoder's step within the
// frame buffer must both give the scalar reference's picture byte for byte (the step with the
// spare buffer's bytes between and behind the planes, as a copy back from it would leave them,
// and 128 in a plane that no source sample defines),
// agree with the reference on refusing a size, and read and write nothing outside the pictures'
// layouts (each buffer is allocated at exactly its size). The scalar reference, by far the
// costliest part of a run, runs once per input and judges the rescale into a buffer of its own;
// the step within the frame buffer, which can differ from that only by its order of rows, is
// compared with that picture, and a second picture through the same rescaler, which can differ
// only by the tables and storage it reuses, with a fresh rescaler's picture.
#include <algorithm>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "video/rescaler/picture_rescaler.h"
#include "video/rescaler/rescale_kernels.h"
#include "video/rescaler/rescale_plan.h"
#include "video/rescaler/rescale_reference.h"

namespace {

constexpr uint32_t kMaxFuzzPixels = 1u << 14;

// Each check a quarter of the inputs take: two bits of the options byte set.
enum Options : uint8_t { kReserveOtherPair = 0x03, kSecondPicture = 0x0C };

uint32_t Side(fuzz::Input& in, uint8_t sizeClass) {
    if (sizeClass < 240) return in.U8() % 49;    // small pictures, sides of 0 and 1 among them
    if (sizeClass < 252) return in.U16() % 161;  // ordinary sides
    return in.U16() % 4100;                      // long lines on a thin picture
}

// Bytes from the start of the buffer to the end of the last plane (0 for a size beyond the layout).
size_t LayoutBytes(uint32_t width, uint32_t height) {
    PictureGeometry geometry{};
    if (!DescribePicture(width, height, &geometry)) return 0;
    return geometry.usedBytes;
}

// Bytes that differ from their neighbours (from seed on, as many as the largest frame holds),
// cut from one table made once: a fill loop or an allocation per buffer would cost more than
// the rescale of a small picture.
const uint8_t* Pattern(uint8_t seed) {
    static const std::vector<uint8_t> table = [] {
        std::vector<uint8_t> bytes(3 * kMaxFuzzPixels + 256);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i * 7 + i / 251);
        return bytes;
    }();
    return table.data() + seed;
}

// Bytes that belong to no plane of a destination: the rescale must leave them alone.
const uint8_t* Canvas() {
    static const std::vector<uint8_t> canvas(2 * kMaxFuzzPixels, 0xA5);
    return canvas.data();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    // The C kernels, far the slowest, in one input of eight; the SIMD levels in the others.
    static const RescaleLevel kLevels[] = {RescaleLevel::C,     RescaleLevel::Sse2, RescaleLevel::Sse2,
                                           RescaleLevel::Ssse3, RescaleLevel::Ssse3, RescaleLevel::Avx2,
                                           RescaleLevel::Avx2,  RescaleLevel::Avx2};
    SetRescaleLevel(kLevels[in.U8() % 8]);
    const uint8_t sizeClass = in.U8();
    uint32_t sW = Side(in, sizeClass), sH = Side(in, sizeClass), dW = Side(in, sizeClass), dH = Side(in, sizeClass);
    // Long thin pictures stay thin: bound the area, not the sides; the largest width times the
    // largest height, so that the reference's intermediate picture is bounded too.
    while (uint64_t(std::max(sW, dW)) * std::max(sH, dH) > kMaxFuzzPixels) {
        if (sH >= dH) {
            sH /= 2;
        } else {
            dH /= 2;
        }
    }
    if (sW == 0 || sH == 0 || dW == 0 || dH == 0) fuzz::Tried("rescaler: a size of 0");
    if ((sW >> 1) == 0 || (sH >> 1) == 0 || (dW >> 1) == 0 || (dH >> 1) == 0) fuzz::Tried("rescaler: chroma length 0");
    if ((sW >> 1) == (dW >> 1) && sW != dW) fuzz::Tried("rescaler: chroma width equal while luma changes");
    if (sW == dW && sH == dH) fuzz::Tried("rescaler: equal sizes");
    if ((sW < dW) != (sH < dH) && sW != dW && sH != dH) fuzz::Tried("rescaler: one side grows, the other shrinks");

    const uint8_t options = in.U8();
    PictureRescaler rescaler;
    if ((options & kReserveOtherPair) == kReserveOtherPair) {
        const uint32_t w = in.U16() % 300, h = in.U16() % 300;
        rescaler.Reserve(w, h, dW, dH);
    }
    const bool secondPicture = (options & kSecondPicture) == kSecondPicture;
    const uint32_t flipAt = secondPicture ? in.U32() : 0;
    const uint8_t flip = secondPicture ? uint8_t(in.U8() | 1) : 0;

    const size_t sourceBytes = LayoutBytes(sW, sH);
    const size_t destinationBytes = LayoutBytes(dW, dH);
    std::unique_ptr<uint8_t[]> source = fuzz::ExactCopy(Pattern(in.U8()), sourceBytes);
    size_t got = 0;
    const uint8_t* bytes = in.Bytes(sourceBytes, &got);
    std::copy(bytes, bytes + got, source.get());

    std::unique_ptr<uint8_t[]> fast = fuzz::ExactCopy(Canvas(), destinationBytes);
    std::unique_ptr<uint8_t[]> reference = fuzz::ExactCopy(Canvas(), destinationBytes);
    const bool referenceDone = RescalePictureReference(source.get(), sW, sH, reference.get(), dW, dH);
    const bool fastDone = rescaler.RescalePicture(source.get(), sW, sH, fast.get(), dW, dH);
    FUZZ_CHECK(fastDone == referenceDone);
    FUZZ_CHECK(destinationBytes == 0 || std::memcmp(fast.get(), reference.get(), destinationBytes) == 0);

    // The decoder's step, in a frame buffer just long enough for both pictures: the source
    // followed by pattern bytes, and a spare buffer of pattern bytes.
    if (referenceDone) {
        const size_t pictureBytes = size_t(dW) * dH * 3 / 2;
        const size_t frameBytes = std::max(sourceBytes, pictureBytes);
        const uint8_t* frameTail = Pattern(0x3D);
        const uint8_t* spareBytes = Pattern(0x71);
        std::unique_ptr<uint8_t[]> frame = fuzz::ExactCopy(frameTail, frameBytes);
        if (sourceBytes > 0) std::memcpy(frame.get(), source.get(), sourceBytes);
        std::unique_ptr<uint8_t[]> spare = fuzz::ExactCopy(spareBytes, frameBytes);
        FUZZ_CHECK(rescaler.RescaleInPlace(frame.get(), spare.get(), frameBytes, sW, sH, dW, dH));
        // The checked picture's planes over spare's bytes; a chroma plane whose source has no
        // samples is black (a luma plane of no samples, a 0 x 0 source, keeps spare's bytes).
        static std::vector<uint8_t> expected;
        expected.assign(spareBytes, spareBytes + pictureBytes);
        PictureGeometry from{}, to{};
        FUZZ_CHECK(DescribePicture(sW, sH, &from) && DescribePicture(dW, dH, &to));
        for (int k = 0; k < 3; ++k) {
            const PlaneGeometry& plane = to.planes[k];
            const size_t planeBytes = size_t(plane.width) * plane.height;
            if (from.planes[k].width == 0 || from.planes[k].height == 0) {
                if (k > 0) std::fill_n(expected.begin() + plane.offset, planeBytes, 128);
            } else {
                std::copy(fast.get() + plane.offset, fast.get() + plane.offset + planeBytes,
                          expected.begin() + plane.offset);
            }
        }
        FUZZ_CHECK(pictureBytes == 0 || std::memcmp(frame.get(), expected.data(), pictureBytes) == 0);
        // Past the destination picture the frame keeps the source's bytes (the frame ends where
        // the longer of the two pictures ends).
        const size_t pictureEnd = std::min(pictureBytes, sourceBytes);
        FUZZ_CHECK(std::equal(source.get() + pictureEnd, source.get() + sourceBytes, frame.get() + pictureEnd));
    }

    // A second picture through the same rescaler (its tables and storage reused) must match a
    // fresh rescaler's.
    if (secondPicture && sourceBytes > 0 && destinationBytes > 0 && referenceDone) {
        source[flipAt % sourceBytes] ^= flip;
        std::unique_ptr<uint8_t[]> fresh = fuzz::ExactCopy(Canvas(), destinationBytes);
        PictureRescaler freshRescaler;
        FUZZ_CHECK(rescaler.RescalePicture(source.get(), sW, sH, fast.get(), dW, dH));
        FUZZ_CHECK(freshRescaler.RescalePicture(source.get(), sW, sH, fresh.get(), dW, dH));
        FUZZ_CHECK(std::memcmp(fast.get(), fresh.get(), destinationBytes) == 0);
    }
    return 0;
}
