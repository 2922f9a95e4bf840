// SPDX-License-Identifier: LGPL-2.1-or-later
#include "audio/ra_decoder.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "audio/aac_packet_buffer.h"
#include "audio/assembly_growth.h"
#include "audio/audio_codec_exports.h"
#include "audio/audio_codec_folder.h"
#include "audio/audio_format_limits.h"
#include "audio/audio_library_names.h"
#include "audio/block_timing.h"
#include "audio/byte_copy.h"
#include "audio/int4_rows.h"
#include "audio/known_frame_size.h"
#include "audio/sipr_nibbles.h"
#include "audio/subpacket_deinterleave.h"
#include "codeclib/platform.h"
#include "common/fourcc.h"

namespace {

constexpr uint8_t kAacConfigPrefix = 2;

// sampleRate x bitsPerSample x channels / 8, when the product fits in a signed 32-bit value and
// the capacity is above 0: durations divide by it.
bool PcmCapacityFor(int32_t sampleRate, int32_t bitsPerSample, int32_t channels, int32_t& capacity) {
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    // Once a partial product leaves the 32-bit range, no further factor other than 0 brings
    // the whole product back, and a factor of 0 gives a capacity of 0.
    const int64_t partial = int64_t(sampleRate) * int64_t(bitsPerSample);
    if (partial > kMax || partial < kMin) return false;
    const int64_t product = partial * int64_t(channels);
    if (product > kMax || product < kMin) return false;
    capacity = int32_t(product / 8);
    return capacity > 0;
}

}  // namespace

bool RADecoder::IsAacFamily() const { return fourcc == fourcc::RAAC || fourcc == fourcc::RACP; }

int32_t RADecoder::Open(const StreamFormat* format, const CodecConfig* config) {
    Close();
    if (format == nullptr) return 0;
    bitsPerSample = format->bitsPerSample;
    sampleRate = format->sampleRate;
    channels = format->channels;
    fourcc = format->fourcc;
    if (bitsPerSample == 0) bitsPerSample = kDefaultBitsPerSample;
    // Refused before anything is obtained: no codec produces such a format, and its second of
    // PCM could take the host's address space.
    if (!IsCodecPcmFormat(sampleRate, bitsPerSample, channels)) return 0;
    int32_t capacity = 0;
    if (!PcmCapacityFor(sampleRate, bitsPerSample, channels, capacity)) return 0;

    const AudioLibraryNames names = AudioLibraryNamesFor(fourcc);
    codecModule = CodecLibraryUse(LoadCodecLibrary(names.preferred, names.legacy));
    if (!codecModule) return 0;
    if (!ResolveEntryPoints()) return 0;
    TakeCodecFolder();
    SetAccessPath();
    if (InitAudioCodec(config) < 0) return 0;
    if (!AllocateBuffers(capacity)) return 0;

    block.kind = kKindAudio;
    block.sampleRate = sampleRate;
    block.channels = channels;
    block.bitsPerSample = bitsPerSample;
    block.pcm = pcmBuffer.data();
    block.pcmBytes = 0;
    block.pcmCapacity = PcmCapacity();
    return 1;
}

bool RADecoder::ResolveEntryPoints() {
    AudioEntryPoints& entries = *this;
    return ResolveCodecEntryPoints(codecModule.get(), kAudioCodecExports, kAudioEntryPoints, entries);
}

void RADecoder::TakeCodecFolder() { CodecFolderOf(codecModule.get(), codecFolder); }

void RADecoder::SetAccessPath() const {
    if (RASetDLLAccessPath == nullptr) return;
    char accessPath[kAccessPathCapacity];
    AccessPathFor(codecFolder, accessPath);
    RASetDLLAccessPath(accessPath);
}

bool RADecoder::AllocateBuffers(int32_t capacity) {
    assemblyFill = 0;
    assemblyBuffer.Reset();
    if (superBlockSize > 0 && !GrowAssembly(AssemblyStartCapacity(2 * int64_t(superBlockSize)))) return false;
    if (!pcmBuffer.Allocate(size_t(capacity))) return false;
    std::memset(pcmBuffer.data(), 0, size_t(capacity));
    return true;
}

bool RADecoder::ReordersSubPackets() const {
    return header.subPacketSize > 0 && (fourcc == fourcc::COOK || fourcc == fourcc::ATRC);
}

bool RADecoder::TakesPacketsWhole() const {
    // An AC-3 stream of one row per super-block: its frames vary around the declared size (at
    // 44.1 kHz they alternate between two), so each packet is one frame as it came.
    return fourcc == fourcc::DNET && header.subPacketCount == 1;
}

bool RADecoder::GrowAssembly(int64_t needed) {
    // The full buffer is twice the super-block, so the de-interleaved copy is built beside the
    // received one. The packets write the first half before any of it is read, and the
    // reordering writes the second half; only the bytes at its end that the reordering leaves (a
    // sub-packet size that does not divide the frame) are read unwritten, so only those are
    // defined, as zeros, as the buffer grows over them.
    const int64_t fullSize = 2 * int64_t(superBlockSize);
    const int64_t current = int64_t(assemblyBuffer.size());
    const int64_t capacity = AssemblyCapacityFor(needed, current, fullSize);
    if (capacity == current) return true;
    SizedBytes grown;
    if (!grown.Allocate(size_t(capacity))) return false;
    if (current > 0) std::memcpy(grown.data(), assemblyBuffer.data(), size_t(current));
    const int64_t unwritten =
        ReordersSubPackets()
            ? superBlockSize + int64_t(DeinterleavedBytes(header.subPacketCount, header.codedFrameSize, header.subPacketSize))
            : fullSize;
    const int64_t zeroFrom = std::max<int64_t>(unwritten, current);
    if (zeroFrom < capacity) std::memset(grown.data() + zeroFrom, 0, size_t(capacity - zeroFrom));
    assemblyBuffer = std::move(grown);
    return true;
}

void RADecoder::FreeCodecInstance() {
    if (codecInstance == nullptr) return;
    if (RAFreeDecoder != nullptr) RAFreeDecoder(codecInstance);
    if (RACloseCodec != nullptr) RACloseCodec(codecInstance);
    codecInstance = nullptr;
}

int32_t RADecoder::InitAudioCodec(const CodecConfig* config) {
    FreeCodecInstance();
    header = AudioStreamHeader{};
    superBlockSize = 0;
    int4Rows = false;

    // A library with both operations gets both, in this order, on the same instance field.
    if (RAOpenCodec2 != nullptr && RAOpenCodec2(&codecInstance, codecFolder) < 0) return kFail;
    if (RAOpenCodec != nullptr && RAOpenCodec(&codecInstance) < 0) return kFail;

    AudioInitRecord record{};
    record.sampleRate = uint32_t(sampleRate);
    record.bitsPerSample = uint16_t(bitsPerSample) != 0 ? uint16_t(bitsPerSample) : uint16_t(16);
    record.channels = uint16_t(channels);
    record.fixedHundred = kInitRecordFixedValue;

    SizedBytes aacCodecData;  // lives until the codec has read it, on every path
    if (IsAacFamily()) {
        if (config != nullptr && config->data != nullptr && config->size >= 2) {
            const size_t size = size_t(config->size);
            if (!aacCodecData.Allocate(size + 1)) return kFail;
            aacCodecData[0] = kAacConfigPrefix;
            std::memcpy(aacCodecData.data() + 1, config->data, size);
            record.codecDataLength = uint32_t(size + 1);
            record.codecData = aacCodecData.data();
        }
    } else if (config != nullptr) {
        const AudioConfigParse parse = ParseAudioConfig(config->data, config->size);
        if (!parse.ok) return kFail;
        const AudioStreamHeader known = WithKnownFrameSize(fourcc, parse.header);
        // The buffer of twice the super-block and every frame position must fit in 32 bits.
        int32_t blockSize = 0;
        if (!SuperBlockSizeOf(known, blockSize)) return kFail;
        // A 28.8 super-block of interleaved rows holds more than its rows' count of frames.
        const int32_t int4Size = Int4SuperBlockSize(fourcc, known, RowBytesOf(parse.copy));
        int4Rows = int4Size > 0;
        if (int4Rows) blockSize = int4Size;
        header = known;
        superBlockSize = blockSize;
        record.subPacketSize = header.subPacketSize;
        record.codedFrameSize = uint32_t(header.codedFrameSize);
        record.codecDataLength = parse.codecData.length;
        record.codecData = parse.codecData.data;
    }

    if (RAInitDecoder(codecInstance, &record) < 0) return kFail;
    if (RASetFlavor != nullptr && RASetFlavor(codecInstance, header.flavor) < 0) return kFail;
    return 0;
}

void RADecoder::Close() {
    FreeCodecInstance();
    header = AudioStreamHeader{};
    superBlockSize = 0;
    int4Rows = false;
    runningTime = 0;
    expectedTime = kNoExpectedTime;
    readPosition = nullptr;
    endPosition = nullptr;
    assemblyBuffer.Reset();
    pcmBuffer.Reset();
    assemblyFill = 0;
}

int32_t RADecoder::Decode(const uint8_t* data, int32_t size, int64_t time, int32_t syncFlag) {
    // Frames of the previous range that were not collected are dropped here.
    readPosition = nullptr;
    endPosition = nullptr;
    if (IsAacFamily()) return DecodeAacPacket(data, size, time);
    return DecodeSuperBlockPacket(data, size, time, syncFlag);
}

int32_t RADecoder::DecodeAacPacket(const uint8_t* data, int32_t size, int64_t time) {
    runningTime = time;
    if (size > assemblyFill) {
        // The old buffer goes first; a capacity beyond 32 bits counts as memory not obtained.
        const int64_t capacity = AacBufferCapacityFor(size, assemblyFill);
        assemblyBuffer.Reset();
        assemblyFill = 0;
        if (capacity > std::numeric_limits<int32_t>::max()) return 0;
        if (!assemblyBuffer.Allocate(size_t(capacity))) return 0;
        assemblyFill = int32_t(capacity);
    }
    if (size <= 0 || data == nullptr) return size;
    std::memcpy(assemblyBuffer.data(), data, size_t(size));
    readPosition = assemblyBuffer.data();
    endPosition = readPosition + size;
    return size;
}

int32_t RADecoder::DecodeSuperBlockPacket(const uint8_t* data, int32_t size, int64_t time, int32_t syncFlag) {
    if (syncFlag != 0) {
        assemblyFill = 0;
        runningTime = time;
    }
    // Without a super-block there is no room at all, and no frame is ever offered.
    if (superBlockSize <= 0) return size;

    // A packet larger than the room left is cut to what fits; the super-block still completes.
    // The buffer grows to hold it; when it cannot, the packet is dropped and the rows so far stay.
    const int32_t room = 2 * superBlockSize - assemblyFill;
    const int32_t count = (size > 0 && data != nullptr) ? std::min(size, room) : 0;
    if (!GrowAssembly(int64_t(assemblyFill) + count)) return 0;
    if (count > 0) CopyBytes(assemblyBuffer.data() + assemblyFill, data, size_t(count));
    assemblyFill += count;
    if (TakesPacketsWhole()) return OfferWholePacket(size);
    if (assemblyFill < superBlockSize) return size;
    // The reordered copy needs the whole second half; without it the super-block is dropped.
    if ((ReordersSubPackets() || int4Rows) && !GrowAssembly(2 * int64_t(superBlockSize))) {
        assemblyFill = 0;
        return 0;
    }

    uint8_t* const start = assemblyBuffer.data();
    readPosition = start;
    endPosition = start + superBlockSize;
    if (ReordersSubPackets()) {
        DeinterleaveSubPackets(start, start + superBlockSize, header.subPacketCount, header.codedFrameSize,
                               header.subPacketSize);
        readPosition = start + superBlockSize;
        endPosition = start + 2 * size_t(superBlockSize);
    } else if (int4Rows) {
        DeinterleaveInt4Rows(start, start + superBlockSize, header.subPacketCount, header.codedFrameSize);
        readPosition = start + superBlockSize;
        endPosition = start + 2 * size_t(superBlockSize);
    } else if (fourcc == fourcc::SIPR) {
        ReorderSiprNibbles(start, superBlockSize);
    }
    // Bytes of the last packet beyond the super-block are dropped; the next packet starts anew.
    assemblyFill = 0;
    return size;
}

int32_t RADecoder::OfferWholePacket(int32_t size) {
    // Nothing was pending (every such packet starts and ends its super-block), so the packet
    // lies at the buffer's start, cut only to the room of two declared frames.
    if (assemblyFill > 0) {
        readPosition = assemblyBuffer.data();
        endPosition = readPosition + assemblyFill;
    }
    assemblyFill = 0;
    return size;
}

void* RADecoder::GetOutput() {
    if (readPosition == nullptr || endPosition == nullptr) return nullptr;
    const bool wholeRange = IsAacFamily() || TakesPacketsWhole();
    const int32_t frameLength = wholeRange ? int32_t(endPosition - readPosition) : header.codedFrameSize;
    if (frameLength <= 0) return nullptr;
    // Whole frames only: every range is a whole number of frames, and none is read past its end.
    while (endPosition - readPosition >= frameLength) {
        const uint8_t* frame = readPosition;
        readPosition += frameLength;
        const int32_t capacity = PcmCapacity();
        int32_t pcmBytes = capacity;
        const int32_t status = RADecode(codecInstance, frame, frameLength, pcmBuffer.data(), &pcmBytes, kDecodeFlagValue);
        if (status < 0 || pcmBytes <= 0) continue;  // skipped without a report
        // The codec was given the capacity; a larger count must not send the host past the buffer.
        pcmBytes = std::min(pcmBytes, capacity);
        const int32_t duration = BlockDuration(pcmBytes, capacity);
        block.pcmBytes = pcmBytes;
        block.duration = duration;
        const int64_t t = StampBlock(runningTime, expectedTime, duration);
        block.time = t;
        block.time2 = t;
        return &block;
    }
    readPosition = endPosition;
    return nullptr;
}

int32_t RADecoder::Flush() {
    // For the AAC family a tracked capacity of 0 makes the next packet obtain a fresh buffer.
    assemblyFill = 0;
    runningTime = 0;
    expectedTime = kNoExpectedTime;
    readPosition = nullptr;
    endPosition = nullptr;
    return 0;
}
