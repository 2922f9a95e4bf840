// SPDX-License-Identifier: LGPL-2.1-or-later
// Sample video codec library (sample_rv40.dll, copied as drvc.dll by the demo): it is not the
// vendor's codec. It exports the RV40 entry-point names and decodes the project's own simple
// intra format (sample_formats.h), so a host can drive the plug-in's whole video path. The
// picture buffer it is given is sized by the plug-in for the declared picture, and nobody tells
// the codec its size, so it never writes a picture larger than the sizes it was opened with.
#include <cstring>
#include <memory>
#include <new>

#include "codecapi/codec_status.h"
#include "common/callconv.h"
#include "tools/samples/sample_formats.h"
#include "codecapi/video_codec_api.h"

#define SAMPLE_EXPORT extern "C" __declspec(dllexport)

namespace {

constexpr uint32_t kInstanceTag = 0x53565244;  // "DRVS"

struct SampleVideoCodec {
    uint32_t tag = kInstanceTag;
    uint32_t maxPixels = 0;  // the largest picture the stream announced
};

SampleVideoCodec* Instance(void* handle) {
    auto* codec = static_cast<SampleVideoCodec*>(handle);
    return codec != nullptr && codec->tag == kInstanceTag ? codec : nullptr;
}

uint32_t Little32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Every segment entry is {1, offset}, the first at 0, offsets rising and inside the payload.
bool SegmentsValid(const TransformInput& input) {
    if (input.segmentTable == nullptr) return false;
    uint32_t previous = 0;
    for (uint32_t i = 0; i <= input.segmentCountMinusOne; ++i) {
        const uint8_t* entry = input.segmentTable + 8 * i;
        const uint32_t offset = Little32(entry + 4);
        if (Little32(entry) != 1) return false;
        if (i == 0 ? offset != 0 : offset <= previous) return false;
        if (offset >= input.payloadLength && !(i == 0 && input.payloadLength == 0)) return false;
        previous = offset;
    }
    return true;
}

}  // namespace

SAMPLE_EXPORT int32_t RM_STDCALL RV40toYUV420Init(const VideoInitRecord* record, void** instance) {
    if (record == nullptr || instance == nullptr) return kInvalidArgument;
    if (record->recordType != kVideoInitRecordType || record->outputType != kVideoInitOutputType) return kFail;
    auto* codec = new (std::nothrow) SampleVideoCodec;
    if (codec == nullptr) return kFail;
    codec->maxPixels = uint32_t(record->codedWidth) * record->codedHeight;
    *instance = codec;
    return 0;
}

SAMPLE_EXPORT int32_t RM_STDCALL RV40toYUV420Free(void* instance) {
    SampleVideoCodec* codec = Instance(instance);
    if (codec == nullptr) return kInvalidArgument;
    codec->tag = 0;
    delete codec;
    return 0;
}

SAMPLE_EXPORT int32_t RM_STDCALL RV40toYUV420CustomMessage(const void* message, void* instance) {
    SampleVideoCodec* codec = Instance(instance);
    if (codec == nullptr || message == nullptr) return kInvalidArgument;
    const auto* sizes = static_cast<const SizeListMessage*>(message);
    if (sizes->messageId != kSizeListMessageId) return kFail;
    if (sizes->pairCount == 0 || sizes->pairCount > kMaxSizeListPairs || sizes->sizes == nullptr) return kInvalidArgument;
    for (uint32_t i = 0; i < sizes->pairCount; ++i) {
        const uint64_t pixels = uint64_t(sizes->sizes[2 * i]) * sizes->sizes[2 * i + 1];
        if (pixels > codec->maxPixels && pixels < (1u << 26)) codec->maxPixels = uint32_t(pixels);
    }
    return 0;
}

SAMPLE_EXPORT int32_t RM_STDCALL RV40toYUV420HiveMessage(const void* message, void* instance) {
    if (Instance(instance) == nullptr || message == nullptr) return kInvalidArgument;
    // The flush message asks to forget held pictures; an intra codec holds none.
    return static_cast<const FlushMessage*>(message)->messageId == kFlushMessageId ? 0 : kFail;
}

SAMPLE_EXPORT int32_t RM_STDCALL RV40toYUV420Transform(const uint8_t* payload, uint8_t* picture,
                                                        const TransformInput* input, TransformOutput* output,
                                                        void* instance) {
    SampleVideoCodec* codec = Instance(instance);
    if (codec == nullptr || input == nullptr || output == nullptr || picture == nullptr) return kInvalidArgument;
    if (!SegmentsValid(*input)) return kFail;
    const uint32_t length = input->payloadLength;
    if (payload == nullptr || length < samples::kPictureHeaderSize ||
        std::memcmp(payload, samples::kPictureMagic, 4) != 0) {
        return kFail;
    }
    const uint32_t width = samples::Little16(payload + 4);
    const uint32_t height = samples::Little16(payload + 6);
    const uint8_t coding = payload[8];
    if (width == 0 || height == 0 || width % 2 != 0 || height % 2 != 0) return kFail;
    if (uint64_t(width) * height > codec->maxPixels) return kFail;
    const size_t pictureBytes = samples::PictureBytes(width, height);
    const uint8_t* data = payload + samples::kPictureHeaderSize;
    const size_t dataBytes = length - samples::kPictureHeaderSize;
    if (coding == samples::kCodingRaw) {
        if (dataBytes != pictureBytes) return kFail;
        std::memcpy(picture, data, pictureBytes);
    } else if (coding == samples::kCodingRuns) {
        if (!samples::ExpandRuns(data, dataBytes, picture, pictureBytes)) return kFail;
    } else {
        return kFail;
    }
    output->pictureFlags = kPictureProduced;
    output->timeMs = input->timeMs;
    output->decodedWidth = width;
    output->decodedHeight = height;
    return 0;
}
