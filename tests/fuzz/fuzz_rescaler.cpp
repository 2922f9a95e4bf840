// Fuzzes the picture rescaler: fuzzed source and destination sizes (bounded so a run stays
// fast) and picture bytes; the shipped fast path must produce the scalar reference's picture
// byte for byte, agree with it on refusing a size, and read and write nothing outside the
// pictures' layouts (each buffer is allocated at exactly its layout's size).
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "video/rescaler/picture_rescaler.h"
#include "video/rescaler/rescale_plan.h"
#include "video/rescaler/rescale_reference.h"

namespace {

constexpr uint32_t kMaxFuzzPixels = 1u << 14;

uint32_t Side(fuzz::Input& in) {
    const uint8_t mode = in.U8();
    if (mode < 96) return mode % 24;          // tiny sides, 0 and 1 among them
    if (mode < 224) return in.U16() % 160;    // ordinary sides
    return in.U16() % 4100;                   // long lines on a thin picture
}

// Bytes from the start of the buffer to the end of the last plane.
size_t LayoutBytes(uint32_t width, uint32_t height) {
    PictureGeometry geometry{};
    if (!DescribePicture(width, height, &geometry)) return 0;
    return geometry.usedBytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in(data, size);
    uint32_t sW = Side(in), sH = Side(in), dW = Side(in), dH = Side(in);
    // Long thin pictures stay thin: bound the area, not the sides.
    while (uint64_t(sW) * sH > kMaxFuzzPixels) sH /= 2;
    while (uint64_t(dW) * dH > kMaxFuzzPixels) dH /= 2;
    if (sW == 0 || sH == 0 || dW == 0 || dH == 0) fuzz::Tried("rescaler: a size of 0");
    if ((sW >> 1) == 0 || (sH >> 1) == 0 || (dW >> 1) == 0 || (dH >> 1) == 0) fuzz::Tried("rescaler: chroma length 0");
    if ((sW >> 1) == (dW >> 1) && sW != dW) fuzz::Tried("rescaler: chroma width equal while luma changes");
    if (sW == dW && sH == dH) fuzz::Tried("rescaler: equal sizes");

    const size_t sourceBytes = LayoutBytes(sW, sH);
    const size_t destinationBytes = LayoutBytes(dW, dH);
    std::vector<uint8_t> pattern(sourceBytes);
    const uint8_t fill = in.U8();
    size_t got = 0;
    const uint8_t* bytes = in.Bytes(sourceBytes, &got);
    for (size_t i = 0; i < sourceBytes; ++i) pattern[i] = i < got ? bytes[i] : uint8_t(fill + i * 7);
    std::unique_ptr<uint8_t[]> source = fuzz::ExactCopy(pattern.data(), sourceBytes);

    // Bytes between and behind the planes belong to no plane: both paths must leave them alone.
    std::vector<uint8_t> canvas(destinationBytes, 0xA5);
    std::unique_ptr<uint8_t[]> fast = fuzz::ExactCopy(canvas.data(), destinationBytes);
    std::unique_ptr<uint8_t[]> reference = fuzz::ExactCopy(canvas.data(), destinationBytes);

    PictureRescaler rescaler;
    if (in.U8() & 1) rescaler.Reserve(in.U16() % 300, in.U16() % 300, dW, dH);
    const bool fastDone = rescaler.RescalePicture(source.get(), sW, sH, fast.get(), dW, dH);
    const bool referenceDone = RescalePictureReference(source.get(), sW, sH, reference.get(), dW, dH);
    FUZZ_CHECK(fastDone == referenceDone);
    FUZZ_CHECK(destinationBytes == 0 || std::memcmp(fast.get(), reference.get(), destinationBytes) == 0);

    // A second picture through the same rescaler (its working storage reused) must match too.
    if (!in.Empty() && sourceBytes > 0 && destinationBytes > 0) {
        source[in.U32() % sourceBytes] ^= in.U8();
        const bool again = rescaler.RescalePicture(source.get(), sW, sH, fast.get(), dW, dH);
        const bool againReference = RescalePictureReference(source.get(), sW, sH, reference.get(), dW, dH);
        FUZZ_CHECK(again == againReference);
        FUZZ_CHECK(std::memcmp(fast.get(), reference.get(), destinationBytes) == 0);
    }
    return 0;
}
