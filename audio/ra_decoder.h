// SPDX-License-Identifier: LGPL-2.1-or-later
// The decoder for RealAudio streams (media kind 3): drives the audio codec library, assembles
// packets into super-blocks, undoes their interleaving and hands the host timed PCM blocks.
#pragma once

#include <cstdint>
#include <memory>

#include "codecapi/audio_codec_api.h"
#include "audio/audio_codec_exports.h"
#include "audio/audio_codec_folder.h"
#include "codecapi/audio_stream_header.h"
#include "codeclib/codec_library.h"
#include "codecapi/codec_status.h"
#include "common/base_decoder.h"
#include "common/nothrow_storage.h"

class RADecoder final : public RMVBBaseDecoder, private AudioEntryPoints {
public:

    RADecoder() = default;
    // The body frees the codec instance while the library is still loaded; only then do the
    // members go, and codecModule's destructor gives the library use back (see below).
    ~RADecoder() override { Close(); }

    int32_t Open(const StreamFormat* format, const CodecConfig* config) override;
    void Close() override;
    int32_t Decode(const uint8_t* data, int32_t size, int64_t time, int32_t syncFlag) override;
    void* GetOutput() override;
    int32_t Flush() override;

private:
    // 0 when the codec instance is open, initialised and set to the flavor; kFail otherwise.
    int32_t InitAudioCodec(const CodecConfig* config);
    bool ResolveEntryPoints();
    void TakeCodecFolder();
    void SetAccessPath() const;
    bool AllocateBuffers(int32_t capacity);
    bool ReordersSubPackets() const;
    // DNET with one row per super-block: each packet is offered whole as one frame.
    bool TakesPacketsWhole() const;
    int32_t OfferWholePacket(int32_t size);
    // Room for `needed` bytes of a header stream's assembly buffer; false when it cannot be had
    // (the buffer and its contents stay as they were).
    bool GrowAssembly(int64_t needed);
    // The PCM buffer's size, which Open made from a positive 32-bit capacity (0 without one).
    int32_t PcmCapacity() const { return int32_t(pcmBuffer.size()); }
    void FreeCodecInstance();
    bool IsAacFamily() const;
    int32_t DecodeAacPacket(const uint8_t* data, int32_t size, int64_t time);
    int32_t DecodeSuperBlockPacket(const uint8_t* data, int32_t size, int64_t time, int32_t syncFlag);

    // Members go in reverse order after the destructor body: codecFolder is declared before
    // codecModule so that it outlives the library use, and nothing declared after codecModule
    // calls into the library when it goes (the instance is gone by then).
    char codecFolder[kCodecFolderCapacity] = {};  // narrow text ending in a backslash, or empty
    CodecLibraryUse codecModule;
    void* codecInstance = nullptr;
    AudioStreamHeader header{};  // the fields of the converted header copy; zero without a header
    int32_t superBlockSize = 0;
    bool int4Rows = false;  // a 28.8 super-block of rows that interleave frames (h x bytes per row)
    SizedBytes pcmBuffer;  // its size is the capacity the codec is given, at most INT32_MAX
    SizedBytes assemblyBuffer;  // for header streams it grows with the rows, up to 2 x superBlockSize
    int32_t assemblyFill = 0;
    int64_t runningTime = 0;
    int64_t expectedTime = -1;
    int32_t bitsPerSample = 0;
    int32_t sampleRate = 0;
    int32_t channels = 0;
    uint32_t fourcc = 0;
    const uint8_t* readPosition = nullptr;
    const uint8_t* endPosition = nullptr;
    AudioBlock block{};
};
