// SPDX-License-Identifier: LGPL-2.1-or-later
#include "video/rv_decoder.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <limits>

#include "codeclib/platform.h"
#include "codecapi/codec_status.h"
#include "common/fourcc.h"
#include "video/frame_rate.h"
#include "codecapi/picture_bound.h"
#include "video/rescaler/rescale_plan.h"
#include "video/video_codec_exports.h"
#include "video/video_library_names.h"
#include "video/video_stream_header.h"

namespace {

constexpr int64_t kUnitsPerMillisecond = 10000;
constexpr double kUnitsPerSecond = 10000000.0;

// The bytes each picture buffer must hold for the largest picture the stream can announce
// (2 per pixel), or false when the stream's sizes are unusable: none, or one beyond the largest
// picture a stream may have.
bool PlanPictureBuffers(int32_t width, int32_t height, const AnnouncedSizes& announced, uint32_t& bufferBytes) {
    if (width <= 0 || height <= 0) return false;
    uint64_t maxPixels = uint64_t(width) * uint64_t(height);
    for (uint32_t pair = 0; pair < announced.pairCount; ++pair)
        maxPixels = std::max(maxPixels, uint64_t(announced.sizes[2 * pair]) * announced.sizes[2 * pair + 1]);
    if (maxPixels > kLargestStreamPixels) return false;
    static_assert(2 * kLargestStreamPixels <= uint64_t(std::numeric_limits<int32_t>::max()),
                  "the picture layout must fit the 32-bit sizes of the picture record and the codec");
    bufferBytes = uint32_t(2 * maxPixels);
    return true;
}

bool AnnouncedSizesRescale(int32_t width, int32_t height, const AnnouncedSizes& announced) {
    for (uint32_t pair = 0; pair < announced.pairCount; ++pair) {
        const uint32_t w = announced.sizes[2 * pair];
        const uint32_t h = announced.sizes[2 * pair + 1];
        if (w == 0 || h == 0 || (w == uint32_t(width) && h == uint32_t(height))) continue;
        RescalePlan plan;
        if (!PlanRescale(w, h, uint32_t(width), uint32_t(height), &plan)) return false;
    }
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

    announced = config == nullptr ? AnnouncedSizes{} : FindAnnouncedSizes(config->data, config->size);
    uint32_t bytes = 0;
    if (!PlanPictureBuffers(width, height, announced, bytes)) return 0;
    // A size the rescaler cannot take to the declared one refuses the stream here, as it did when
    // the buffers were made at once; only memory is left to fail at the first packet.
    if (!AnnouncedSizesRescale(width, height, announced)) return 0;

    const VideoLibraryNames names = VideoLibraryNamesFor(fourcc);
    codecModule = CodecLibraryUse(LoadCodecLibrary(names.preferred, names.legacy));
    if (!codecModule) return 0;
    if (!ResolveEntryPoints()) return 0;
    if (InitVideoCodec(config) < 0) return 0;
    // The picture storage waits for the first packet: a stream costs its buffers only once a
    // picture can come.
    plannedBytes = bytes;
    return 1;
}

bool RVDecoder::EnsurePictureStorage() {
    if (bufferBytes != 0) return true;
    if (plannedBytes == 0 || !AllocatePictureBuffers(plannedBytes)) return false;
    // Room for resampling each announced size to the declared one, so later packets allocate
    // nothing for them; a stream that announces only its declared size needs none.
    for (uint32_t pair = 0; pair < announced.pairCount; ++pair) {
        const uint32_t w = announced.sizes[2 * pair];
        const uint32_t h = announced.sizes[2 * pair + 1];
        if (w == 0 || h == 0 || (w == uint32_t(width) && h == uint32_t(height))) continue;
        if (!rescaler.Reserve(w, h, uint32_t(width), uint32_t(height))) {
            ReleasePictureStorage();
            return false;
        }
    }
    LayOutPicture();
    return true;
}

void RVDecoder::ReleasePictureStorage() {
    frameBuffer.Release();
    scratchBuffer.Release();
    bufferBytes = 0;
    rescaler = PictureRescaler();
}

bool RVDecoder::ResolveEntryPoints() {
    VideoEntryPoints& entries = *this;
    return ResolveCodecEntryPoints(codecModule.get(), kVideoCodecExports, kVideoEntryPoints, entries);
}

int32_t RVDecoder::InitVideoCodec(const CodecConfig* config) {
    if (codecInstance != nullptr) {
        Free(codecInstance);
        codecInstance = nullptr;
    }
    if (config == nullptr || config->data == nullptr || config->size < kVideoHeaderMinBytes) return kFail;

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
    if (!frameBuffer.Reserve(bytes) || !scratchBuffer.Reserve(bytes)) {
        frameBuffer.Release();
        scratchBuffer.Release();
        return false;
    }
    bufferBytes = bytes;
    // A black 4:2:0 picture at the declared size: luma 0, both chroma planes 128. The rest is
    // written before anything reads it, so it is left as allocated (and never touched).
    const size_t p = size_t(width) * size_t(height);
    for (uint8_t* buffer : {frameBuffer.data(), scratchBuffer.data()}) {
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
    picture.planeY = frameBuffer.data();
    picture.planeU = frameBuffer.data() + p;
    picture.planeV = frameBuffer.data() + p + p / 4;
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
    ReleasePictureStorage();
    plannedBytes = 0;
    announced = AnnouncedSizes{};
}

int32_t RVDecoder::Decode(const uint8_t* data, int32_t size, int64_t time, int32_t /*syncFlag*/) {
    if (data == nullptr || size == 0) return 0;
    const uint32_t k = data[0];
    const int32_t headerBytes = int32_t(8 * k + 9);
    // A packet that ends inside its own segment table has no payload to hand over.
    if (size < headerBytes) return size;
    // The codec writes straight into the frame buffer, so it must be there before the first
    // call; without memory for it the packet is not taken.
    if (!EnsurePictureStorage()) return 0;

    TransformInput input{};
    input.payloadLength = uint32_t(size - headerBytes);
    input.segmentCountMinusOne = k;
    input.segmentTable = data + 1;
    input.timeMs = uint32_t(time / kUnitsPerMillisecond);
    TransformOutput output{};
    const int32_t status = Transform(data + headerBytes, frameBuffer.data(), &input, &output, codecInstance);
    if (status < 0 || (output.pictureFlags & kPictureProduced) == 0) return size;

    // The codec may have written a picture of any size; one that cannot lie in the buffers is
    // never read. The frame buffer no longer holds a picture still waiting, so none is handed out.
    // Pixels first: 3 x pixels could pass 64 bits, and a larger count never fits anyway.
    const uint64_t decodedPixels = uint64_t(output.decodedWidth) * output.decodedHeight;
    if (decodedPixels == 0 || decodedPixels > bufferBytes || decodedPixels * 3 / 2 > bufferBytes) {
        pictureReady = false;
        return size;
    }
    // The picture is resampled to the declared size within the frame buffer where the sizes
    // allow it, else through the scratch buffer and copied back: the same bytes either way.
    if (output.decodedWidth != uint32_t(width) || output.decodedHeight != uint32_t(height)) {
        if (!rescaler.RescaleInPlace(frameBuffer.data(), scratchBuffer.data(), bufferBytes, output.decodedWidth,
                                     output.decodedHeight, uint32_t(width), uint32_t(height))) {
            pictureReady = false;
            return size;
        }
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
