#include "tools/rmhost/decode_sinks.h"

#include <string>

#include "common/host_records.h"
#include "tools/rmhost/host_error.h"
#include "tools/rmhost/png_writer.h"

namespace rmhost {

void Drain(const DecoderHandle& decoder, OutputSink& sink) {
    const DecoderInfo& row = decoder.Row();
    while (void* output = row.GetDecodedOutput(decoder.get())) sink.Take(output);
}

VideoSink::VideoSink(const DecodeOptions& options, DecodeSummary& summary) : options_(options), summary_(summary) {
    if (!options.videoOut.empty()) y4m_.emplace(options.videoOut, summary.width, summary.height, summary.frameRate);
}

void VideoSink::Take(const void* output) {
    const auto& picture = *static_cast<const VideoPicture*>(output);
    if (summary_.pictures == 0) summary_.firstPictureTime = picture.time;
    summary_.lastPictureEnd = picture.time + picture.duration;
    if (y4m_ && y4m_->Write(picture)) ++summary_.picturesWritten;
    if (!options_.pngOut.empty() && summary_.pictures == options_.pngFrame) {
        WritePicturePng(options_.pngOut, picture);
        summary_.pngWritten = true;
    }
    ++summary_.pictures;
}

void VideoSink::Finish() {
    if (!options_.pngOut.empty() && !summary_.pngWritten) {
        throw HostError("--frame " + std::to_string(options_.pngFrame) + ": only " + std::to_string(summary_.pictures) +
                        " pictures were decoded, no PNG written");
    }
}

AudioSink::AudioSink(const DecodeOptions& options, DecodeSummary& summary, std::FILE* messages)
    : summary_(summary), messages_(messages) {
    if (!options.audioOut.empty()) wav_.emplace(options.audioOut);
}

void AudioSink::Take(const void* output) {
    const auto& block = *static_cast<const AudioBlock*>(output);
    if (summary_.audioBlocks == 0) summary_.firstAudioTime = block.time;
    summary_.lastAudioEnd = block.time + block.duration;
    ++summary_.audioBlocks;
    summary_.pcmBytes += uint32_t(block.pcmBytes > 0 ? block.pcmBytes : 0);
    if (wav_ && !wav_->Write(block)) {
        // A WAV holds one format: the block is left out, and the user hears of it once.
        if (summary_.audioBlocksRefused++ == 0 && messages_ != nullptr) {
            std::fprintf(messages_,
                         "rmhost: the audio block at %.3f s changes the format to %d Hz, %d channel(s), %d bits; "
                         "it and any other such block are left out of the WAV\n",
                         block.time / 1e7, block.sampleRate, block.channels, block.bitsPerSample);
        }
    }
}

void AudioSink::Finish() {
    if (wav_) wav_->Finish();
}

}  // namespace rmhost
