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

namespace rmvb {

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

bool RADecoder::IsAacFamily() const { return fourcc_ == fourcc::RAAC || fourcc_ == fourcc::RACP; }

int32_t RADecoder::Open(const StreamFormat* format, const CodecConfig* config) {
    Close();
    if (format == nullptr) return 0;
    bitsPerSample_ = format->bitsPerSample;
    sampleRate_ = format->sampleRate;
    channels_ = format->channels;
    fourcc_ = format->fourcc;
    if (bitsPerSample_ == 0) bitsPerSample_ = kDefaultBitsPerSample;
    // Refused before anything is obtained: no codec produces such a format, and its second of
    // PCM could take the host's address space.
    if (!IsCodecPcmFormat(sampleRate_, bitsPerSample_, channels_)) return 0;
    int32_t capacity = 0;
    if (!PcmCapacityFor(sampleRate_, bitsPerSample_, channels_, capacity)) return 0;

    const AudioLibraryNames names = AudioLibraryNamesFor(fourcc_);
    codecModule_ = CodecLibraryUse(LoadCodecLibrary(names.preferred, names.legacy));
    if (!codecModule_) return 0;
    if (!ResolveEntryPoints()) return 0;
    TakeCodecFolder();
    SetAccessPath();
    if (InitAudioCodec(config) < 0) return 0;
    if (!AllocateBuffers(capacity)) return 0;

    block_.kind = kKindAudio;
    block_.sampleRate = sampleRate_;
    block_.channels = channels_;
    block_.bitsPerSample = bitsPerSample_;
    block_.pcm = pcmBuffer_.data();
    block_.pcmBytes = 0;
    block_.pcmCapacity = PcmCapacity();
    return 1;
}

bool RADecoder::ResolveEntryPoints() {
    AudioEntryPoints& entries = *this;
    return ResolveCodecEntryPoints(codecModule_.get(), kAudioCodecExports, kAudioEntryPoints, entries);
}

void RADecoder::TakeCodecFolder() { CodecFolderOf(codecModule_.get(), codecFolder_); }

void RADecoder::SetAccessPath() const {
    if (RASetDLLAccessPath == nullptr) return;
    char accessPath[kAccessPathCapacity];
    AccessPathFor(codecFolder_, accessPath);
    RASetDLLAccessPath(accessPath);
}

bool RADecoder::AllocateBuffers(int32_t capacity) {
    assemblyFill_ = 0;
    assemblyBuffer_.Reset();
    if (superBlockSize_ > 0 && !GrowAssembly(AssemblyStartCapacity(2 * int64_t(superBlockSize_)))) return false;
    if (!pcmBuffer_.Allocate(size_t(capacity))) return false;
    std::memset(pcmBuffer_.data(), 0, size_t(capacity));
    return true;
}

bool RADecoder::ReordersSubPackets() const {
    return header_.subPacketSize > 0 && (fourcc_ == fourcc::COOK || fourcc_ == fourcc::ATRC);
}

bool RADecoder::TakesPacketsWhole() const {
    // An AC-3 stream of one row per super-block: its frames vary around the declared size (at
    // 44.1 kHz they alternate between two), so each packet is one frame as it came.
    return fourcc_ == fourcc::DNET && header_.subPacketCount == 1;
}

bool RADecoder::GrowAssembly(int64_t needed) {
    // The full buffer is twice the super-block, so the de-interleaved copy is built beside the
    // received one. The packets write the first half before any of it is read, and the
    // reordering writes the second half; only the bytes at its end that the reordering leaves (a
    // sub-packet size that does not divide the frame) are read unwritten, so only those are
    // defined, as zeros, as the buffer grows over them.
    const int64_t fullSize = 2 * int64_t(superBlockSize_);
    const int64_t current = int64_t(assemblyBuffer_.size());
    const int64_t capacity = AssemblyCapacityFor(needed, current, fullSize);
    if (capacity == current) return true;
    SizedBytes grown;
    if (!grown.Allocate(size_t(capacity))) return false;
    if (current > 0) std::memcpy(grown.data(), assemblyBuffer_.data(), size_t(current));
    const int64_t unwritten =
        ReordersSubPackets()
            ? superBlockSize_ + int64_t(DeinterleavedBytes(header_.subPacketCount, header_.codedFrameSize, header_.subPacketSize))
            : fullSize;
    const int64_t zeroFrom = std::max<int64_t>(unwritten, current);
    if (zeroFrom < capacity) std::memset(grown.data() + zeroFrom, 0, size_t(capacity - zeroFrom));
    assemblyBuffer_ = std::move(grown);
    return true;
}

void RADecoder::FreeCodecInstance() {
    if (codecInstance_ == nullptr) return;
    if (RAFreeDecoder != nullptr) RAFreeDecoder(codecInstance_);
    if (RACloseCodec != nullptr) RACloseCodec(codecInstance_);
    codecInstance_ = nullptr;
}

int32_t RADecoder::InitAudioCodec(const CodecConfig* config) {
    FreeCodecInstance();
    header_ = AudioStreamHeader{};
    superBlockSize_ = 0;
    int4Rows_ = false;

    // A library with both operations gets both, in this order, on the same instance field.
    if (RAOpenCodec2 != nullptr && RAOpenCodec2(&codecInstance_, codecFolder_) < 0) return kFail;
    if (RAOpenCodec != nullptr && RAOpenCodec(&codecInstance_) < 0) return kFail;

    AudioInitRecord record{};
    record.sampleRate = uint32_t(sampleRate_);
    record.bitsPerSample = uint16_t(bitsPerSample_);  // Open settled it: 8, 16, 24 or 32
    record.channels = uint16_t(channels_);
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
        const AudioStreamHeader known = WithKnownFrameSize(fourcc_, parse.header);
        // The buffer of twice the super-block and every frame position must fit in 32 bits.
        int32_t blockSize = 0;
        if (!SuperBlockSizeOf(known, blockSize)) return kFail;
        // A 28.8 super-block of interleaved rows holds more than its rows' count of frames.
        const int32_t int4Size = Int4SuperBlockSize(fourcc_, known, RowBytesOf(parse.copy));
        int4Rows_ = int4Size > 0;
        if (int4Rows_) blockSize = int4Size;
        header_ = known;
        superBlockSize_ = blockSize;
        record.subPacketSize = header_.subPacketSize;
        record.codedFrameSize = uint32_t(header_.codedFrameSize);
        record.codecDataLength = parse.codecData.length;
        record.codecData = parse.codecData.data;
    }

    if (RAInitDecoder(codecInstance_, &record) < 0) return kFail;
    if (RASetFlavor != nullptr && RASetFlavor(codecInstance_, header_.flavor) < 0) return kFail;
    return 0;
}

void RADecoder::Close() {
    FreeCodecInstance();
    header_ = AudioStreamHeader{};
    superBlockSize_ = 0;
    int4Rows_ = false;
    runningTime_ = 0;
    expectedTime_ = kNoExpectedTime;
    readPosition_ = nullptr;
    endPosition_ = nullptr;
    assemblyBuffer_.Reset();
    pcmBuffer_.Reset();
    assemblyFill_ = 0;
}

int32_t RADecoder::Decode(const uint8_t* data, int32_t size, int64_t time, int32_t syncFlag) {
    // Frames of the previous range that were not collected are dropped here.
    readPosition_ = nullptr;
    endPosition_ = nullptr;
    if (IsAacFamily()) return DecodeAacPacket(data, size, time);
    return DecodeSuperBlockPacket(data, size, time, syncFlag);
}

int32_t RADecoder::DecodeAacPacket(const uint8_t* data, int32_t size, int64_t time) {
    runningTime_ = time;
    if (size > assemblyFill_) {
        // The old buffer goes first; a capacity beyond 32 bits counts as memory not obtained.
        const int64_t capacity = AacBufferCapacityFor(size, assemblyFill_);
        assemblyBuffer_.Reset();
        assemblyFill_ = 0;
        if (capacity > std::numeric_limits<int32_t>::max()) return 0;
        if (!assemblyBuffer_.Allocate(size_t(capacity))) return 0;
        assemblyFill_ = int32_t(capacity);
    }
    if (size <= 0 || data == nullptr) return size;
    std::memcpy(assemblyBuffer_.data(), data, size_t(size));
    readPosition_ = assemblyBuffer_.data();
    endPosition_ = readPosition_ + size;
    return size;
}

int32_t RADecoder::DecodeSuperBlockPacket(const uint8_t* data, int32_t size, int64_t time, int32_t syncFlag) {
    if (syncFlag != 0) {
        assemblyFill_ = 0;
        runningTime_ = time;
    }
    // Without a super-block there is no room at all, and no frame is ever offered.
    if (superBlockSize_ <= 0) return size;

    // A packet larger than the room left is cut to what fits; the super-block still completes.
    // The buffer grows to hold it; when it cannot, the packet is dropped and the rows so far stay.
    const int32_t room = 2 * superBlockSize_ - assemblyFill_;
    const int32_t count = (size > 0 && data != nullptr) ? std::min(size, room) : 0;
    if (!GrowAssembly(int64_t(assemblyFill_) + count)) return 0;
    if (count > 0) CopyBytes(assemblyBuffer_.data() + assemblyFill_, data, size_t(count));
    assemblyFill_ += count;
    if (TakesPacketsWhole()) return OfferWholePacket(size);
    if (assemblyFill_ < superBlockSize_) return size;
    // The reordered copy needs the whole second half; without it the super-block is dropped.
    if ((ReordersSubPackets() || int4Rows_) && !GrowAssembly(2 * int64_t(superBlockSize_))) {
        assemblyFill_ = 0;
        return 0;
    }

    uint8_t* const start = assemblyBuffer_.data();
    readPosition_ = start;
    endPosition_ = start + superBlockSize_;
    if (ReordersSubPackets()) {
        DeinterleaveSubPackets(start, start + superBlockSize_, header_.subPacketCount, header_.codedFrameSize,
                               header_.subPacketSize);
        readPosition_ = start + superBlockSize_;
        endPosition_ = start + 2 * size_t(superBlockSize_);
    } else if (int4Rows_) {
        DeinterleaveInt4Rows(start, start + superBlockSize_, header_.subPacketCount, header_.codedFrameSize);
        readPosition_ = start + superBlockSize_;
        endPosition_ = start + 2 * size_t(superBlockSize_);
    } else if (fourcc_ == fourcc::SIPR) {
        ReorderSiprNibbles(start, superBlockSize_);
    }
    // Bytes of the last packet beyond the super-block are dropped; the next packet starts anew.
    assemblyFill_ = 0;
    return size;
}

int32_t RADecoder::OfferWholePacket(int32_t size) {
    // Nothing was pending (every such packet starts and ends its super-block), so the packet
    // lies at the buffer's start, cut only to the room of two declared frames.
    if (assemblyFill_ > 0) {
        readPosition_ = assemblyBuffer_.data();
        endPosition_ = readPosition_ + assemblyFill_;
    }
    assemblyFill_ = 0;
    return size;
}

void* RADecoder::GetOutput() {
    if (readPosition_ == nullptr || endPosition_ == nullptr) return nullptr;
    const bool wholeRange = IsAacFamily() || TakesPacketsWhole();
    const int32_t frameLength = wholeRange ? int32_t(endPosition_ - readPosition_) : header_.codedFrameSize;
    if (frameLength <= 0) return nullptr;
    // Whole frames only: every range is a whole number of frames, and none is read past its end.
    while (endPosition_ - readPosition_ >= frameLength) {
        const uint8_t* frame = readPosition_;
        readPosition_ += frameLength;
        const int32_t capacity = PcmCapacity();
        int32_t pcmBytes = capacity;
        const int32_t status = RADecode(codecInstance_, frame, frameLength, pcmBuffer_.data(), &pcmBytes, kDecodeFlagValue);
        if (status < 0 || pcmBytes <= 0) continue;  // skipped without a report
        // The codec was given the capacity; a larger count must not send the host past the buffer.
        pcmBytes = std::min(pcmBytes, capacity);
        const int32_t duration = BlockDuration(pcmBytes, capacity);
        block_.pcmBytes = pcmBytes;
        block_.duration = duration;
        const int64_t t = StampBlock(runningTime_, expectedTime_, duration);
        block_.time = t;
        block_.time2 = t;
        return &block_;
    }
    readPosition_ = endPosition_;
    return nullptr;
}

int32_t RADecoder::Flush() {
    // For the AAC family a tracked capacity of 0 makes the next packet obtain a fresh buffer.
    assemblyFill_ = 0;
    runningTime_ = 0;
    expectedTime_ = kNoExpectedTime;
    readPosition_ = nullptr;
    endPosition_ = nullptr;
    return 0;
}

}  // namespace rmvb
