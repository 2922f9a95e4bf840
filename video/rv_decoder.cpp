#include "video/rv_decoder.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "codeclib/platform.h"
#include "plugin/codec_status.h"
#include "plugin/fourcc.h"
#include "video/frame_rate.h"
#include "video/video_codec_exports.h"
#include "video/video_library_names.h"
#include "video/video_stream_header.h"

namespace {

constexpr int64_t kUnitsPerMillisecond = 10000;
constexpr double kUnitsPerSecond = 10000000.0;

// What the buffers must hold for the largest picture the stream can announce, or false when
// the stream's sizes are unusable.
struct BufferPlan {
    uint32_t bufferBytes;
    uint32_t maxWidth;
    uint32_t maxHeight;
};

bool PlanPictureBuffers(int32_t width, int32_t height, const CodecConfig* config, BufferPlan& plan) {
    if (width <= 0 || height <= 0) return false;
    uint64_t maxPixels = uint64_t(width) * uint64_t(height);
    plan.maxWidth = uint32_t(width);
    plan.maxHeight = uint32_t(height);
    // A header too short to open the stream announces nothing; InitVideoCodec refuses it later.
    if (config != nullptr && config->data != nullptr && config->size >= kVideoHeaderMinBytes) {
        const AnnouncedPictureSizes announced =
            FindAnnouncedPictureSizes(MakeVideoHeaderCopy(config->data, config->size));
        maxPixels = std::max(maxPixels, announced.maxPixels);
        plan.maxWidth = std::max(plan.maxWidth, announced.maxWidth);
        plan.maxHeight = std::max(plan.maxHeight, announced.maxHeight);
    }
    // Both buffers hold 2 bytes per pixel; the picture layout and every size below it must
    // fit the 32-bit sizes the picture record and the codec work with.
    if (2 * maxPixels > uint64_t(std::numeric_limits<int32_t>::max())) return false;
    plan.bufferBytes = uint32_t(2 * maxPixels);
    return true;
}

}  // namespace

int32_t RVDecoder::Open(const StreamFormat* format, const CodecConfig* config) {
    Close();
    if (format == nullptr) return 0;
    width = format->width;
    height = format->height;
    frameRate = StreamFrameRate(format->frameRate);
    fourcc = format->fourcc;

    BufferPlan plan;
    if (!PlanPictureBuffers(width, height, config, plan)) return 0;

    const VideoLibraryNames names = VideoLibraryNamesFor(fourcc);
    codecModule = CodecLibraryUse(LoadCodecLibrary(names.preferred, names.legacy));
    if (!codecModule) return 0;
    if (!ResolveEntryPoints()) return 0;
    if (InitVideoCodec(config) < 0) return 0;
    if (!AllocatePictureBuffers(plan.bufferBytes)) return 0;
    // Room for resampling between any of the announced sizes, so Decode allocates nothing.
    if (!rescaler.Reserve(plan.maxWidth, plan.maxHeight)) return 0;
    LayOutPicture();
    return 1;
}

bool RVDecoder::ResolveEntryPoints() {
    ResolvedExport resolved[kVideoExportCount];
    ResolveExports(codecModule.get(), kVideoCodecExports, kVideoExportCount, resolved);
    CustomMessage = reinterpret_cast<VideoCustomMessageFn>(resolved[kVideoCustomMessage].address);
    Free = reinterpret_cast<VideoFreeFn>(resolved[kVideoFree].address);
    HiveMessage = reinterpret_cast<VideoHiveMessageFn>(resolved[kVideoHiveMessage].address);
    Init = reinterpret_cast<VideoInitFn>(resolved[kVideoInit].address);
    Transform = reinterpret_cast<VideoTransformFn>(resolved[kVideoTransform].address);
    return ExportsComplete(kVideoCodecExports, kVideoExportCount, resolved);
}

int32_t RVDecoder::InitVideoCodec(const CodecConfig* config) {
    if (codecInstance != nullptr) {
        Free(codecInstance);
        codecInstance = nullptr;
    }
    if (config == nullptr || config->data == nullptr || config->size < kVideoHeaderMinBytes) return kEFail;

    const VideoHeaderCopy copy = MakeVideoHeaderCopy(config->data, config->size);
    const VideoStreamHeader header = ReadVideoStreamHeader(copy);
    const VideoInitRecord record = BuildVideoInitRecord(header);
    const int32_t status = Init(&record, &codecInstance);
    if (status < 0 || !NeedsSizeListMessage(header)) return status;

    // The list lives for this one call; at most 8 pairs, so it needs no allocation.
    const uint32_t pairCount = SizeListPairCount(header.subFormat);
    uint32_t sizes[2 * kMaxSizeListPairs];
    FillSizeList(copy, header, pairCount, sizes);
    const SizeListMessage message{kSizeListMessageId, pairCount, sizes};
    return CustomMessage(&message, codecInstance);
}

bool RVDecoder::AllocatePictureBuffers(uint32_t bytes) {
    frameBuffer = AllocateBytes(bytes);
    scratchBuffer = AllocateBytes(bytes);
    if (!frameBuffer || !scratchBuffer) return false;
    bufferBytes = bytes;
    // A black 4:2:0 picture at the declared size: luma 0, both chroma planes 128. The rest of
    // each buffer is written (by the codec or the rescaler) before anything reads it.
    const size_t p = size_t(width) * size_t(height);
    for (uint8_t* buffer : {frameBuffer.get(), scratchBuffer.get()}) {
        std::memset(buffer, 0, p);
        std::memset(buffer + p, 128, p / 2);
    }
    return true;
}

void RVDecoder::LayOutPicture() {
    const int32_t p = width * height;
    picture.kind = kKindVideo;
    picture.formatCode = 1;
    picture.layoutCode = 2;
    picture.planeY = frameBuffer.get();
    picture.planeU = frameBuffer.get() + p;
    picture.planeV = frameBuffer.get() + p + p / 4;
    picture.planeExtra = nullptr;
    picture.width = width;
    picture.height = height;
    picture.strideY = width;
    picture.strideU = width / 2;
    picture.strideV = width / 2;
    picture.pictureFlag = 0;
}

void RVDecoder::Close() {
    if (codecInstance != nullptr) {
        Free(codecInstance);
        codecInstance = nullptr;
    }
    pictureReady = false;
    frameBuffer.reset();
    scratchBuffer.reset();
    bufferBytes = 0;
}

int32_t RVDecoder::Decode(const uint8_t* data, int32_t size, int64_t time, int32_t /*syncFlag*/) {
    if (data == nullptr || size == 0) return 0;
    const uint32_t k = data[0];
    const int32_t headerBytes = int32_t(8 * k + 9);
    // A packet that ends inside its own segment table has no payload to hand over.
    if (size < headerBytes) return size;

    TransformInput input{};
    input.payloadLength = uint32_t(size - headerBytes);
    input.segmentCountMinusOne = k;
    input.segmentTable = data + 1;
    input.timeMs = uint32_t(time / kUnitsPerMillisecond);
    TransformOutput output{};
    const int32_t status = Transform(data + headerBytes, frameBuffer.get(), &input, &output, codecInstance);
    if (status < 0 || (output.pictureFlags & kPictureProduced) == 0) return size;

    // The codec may have written a picture of any size; one that cannot lie in the buffers is
    // never read. The frame buffer no longer holds a picture still waiting, so none is handed out.
    // Pixels first: 3 x pixels could pass 64 bits, and a larger count never fits anyway.
    const uint64_t decodedPixels = uint64_t(output.decodedWidth) * output.decodedHeight;
    if (decodedPixels == 0 || decodedPixels > bufferBytes || decodedPixels * 3 / 2 > bufferBytes) {
        pictureReady = false;
        return size;
    }
    if (output.decodedWidth != uint32_t(width) || output.decodedHeight != uint32_t(height)) {
        if (!rescaler.RescalePicture(frameBuffer.get(), output.decodedWidth, output.decodedHeight,
                                     scratchBuffer.get(), uint32_t(width), uint32_t(height))) {
            pictureReady = false;
            return size;
        }
        std::memcpy(frameBuffer.get(), scratchBuffer.get(), size_t(width) * size_t(height) * 3 / 2);
    }

    picture.width = width;
    picture.height = height;
    picture.pictureFlag = 1;
    picture.time = int64_t(uint64_t(output.timeMs) * uint64_t(kUnitsPerMillisecond));
    picture.time2 = picture.time;
    picture.duration = int32_t(kUnitsPerSecond / frameRate);
    pictureReady = true;
    return size;
}

void* RVDecoder::GetOutput() {
    if (!pictureReady) return nullptr;
    pictureReady = false;
    return &picture;
}

int32_t RVDecoder::Flush() {
    const FlushMessage message{kFlushMessageId, 0};
    const int32_t status = HiveMessage(&message, codecInstance);
    pictureReady = false;
    return status;
}
