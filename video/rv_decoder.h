// SPDX-License-Identifier: LGPL-2.1-or-later
// The decoder for RealVideo streams (media kind 2): drives the video codec library, which
// writes each picture straight into the frame buffer, and hands the host pictures at the
// declared size.
#pragma once

#include <cstdint>

#include "codeclib/codec_library.h"
#include "common/base_decoder.h"
#include "common/nothrow_storage.h"
#include "video/rescaler/picture_rescaler.h"
#include "codecapi/video_codec_api.h"
#include "video/video_codec_exports.h"
#include "video/video_stream_header.h"

class RVDecoder final : public RMVBBaseDecoder, private VideoEntryPoints {
public:
    RVDecoder() = default;
    // Frees the codec instance while the library is still loaded; the codecModule member gives
    // the library use back afterwards (see the member order below).
    ~RVDecoder() override { Close(); }

    int32_t Open(const StreamFormat* format, const CodecConfig* config) override;
    void Close() override;
    int32_t Decode(const uint8_t* data, int32_t size, int64_t time, int32_t syncFlag) override;
    void* GetOutput() override;
    int32_t Flush() override;

private:
    // Creates the codec instance from the stream header; a negative status on failure.
    int32_t InitVideoCodec(const CodecConfig* config);
    bool ResolveEntryPoints();
    // The picture buffers and the rescaler's room, made by the first packet that reaches the
    // codec; false when memory is short (nothing is then held).
    bool EnsurePictureStorage();
    void ReleasePictureStorage();
    bool AllocatePictureBuffers(uint32_t bufferBytes);
    void LayOutPicture();

    // Declared before every member that could hold codec state, so it is destroyed last: the
    // destructor body has freed the codec instance before the last use may unload the library.
    CodecLibraryUse codecModule;
    void* codecInstance = nullptr;
    ByteBuffer frameBuffer;    // the codec writes here; the picture points here
    ByteBuffer scratchBuffer;  // resampling target where a picture cannot be rescaled in place
    PictureRescaler rescaler;  // its working storage is reserved with the buffers
    AnnouncedSizes announced{};  // the sizes the stream header announces, kept from Open
    uint32_t plannedBytes = 0;   // size of each buffer the stream needs, found by Open
    uint32_t bufferBytes = 0;    // size of each of the two buffers; 0 until they are made
    int32_t width = 0;
    int32_t height = 0;
    double frameRate = 0.0;
    uint32_t fourcc = 0;
    bool pictureReady = false;
    VideoPicture picture{};
};
