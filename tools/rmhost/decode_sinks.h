// SPDX-License-Identifier: LGPL-2.1-or-later
// Where the decoders' outputs go: pictures into the Y4M and the PNG, PCM blocks into the WAV,
// each counted in the summary and kept in step on one timeline: a picture missing at its time is
// the one before again, a gap in the sound is silence. One drain function hands a decoder's
// outputs to its sink.
#pragma once

#include <cstdio>
#include <optional>

#include "tools/rmhost/decode.h"
#include "tools/rmhost/output_file.h"
#include "tools/rmhost/plugin_library.h"
#include "tools/rmhost/wav_writer.h"
#include "tools/rmhost/y4m_writer.h"

namespace rmhost {

class OutputSink {
public:
    virtual ~OutputSink() = default;
    // One output record of the sink's kind, valid until the decoder's next call.
    virtual void Take(const void* output) = 0;
};

// GetDecodedOutput until null, each output to the sink; the number of outputs.
uint32_t Drain(const DecoderHandle& decoder, OutputSink& sink);

class VideoSink final : public OutputSink {
public:
    // The Y4M (when asked for) at the summary's declared size and frame rate.
    // Damaged picture times are reported on messages (when not null).
    VideoSink(const DecodeOptions& options, DecodeSummary& summary, std::FILE* messages);
    void Take(const void* output) override;
    // Throws HostError when the PNG asked for was not written.
    void Finish();
    // Puts the outputs in place.
    void Commit();

private:
    // `missing` slots before the picture, each the picture before again.
    void Fill(const VideoPicture& picture, uint64_t missing);

    const DecodeOptions& options_;
    DecodeSummary& summary_;
    std::FILE* messages_;
    std::optional<Y4mWriter> y4m_;
    std::optional<OutputFile> png_;
};

class AudioSink final : public OutputSink {
public:
    AudioSink(const DecodeOptions& options, DecodeSummary& summary, std::FILE* messages);
    void Take(const void* output) override;
    // Completes the WAV and puts it in place. Throws HostError when it cannot be written.
    void Commit();

private:
    DecodeSummary& summary_;
    std::FILE* messages_;
    std::optional<WavWriter> wav_;
};

}  // namespace rmhost
