// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rmhost/wav_writer.h"

#include <vector>

namespace rmhost {
namespace {

// Writes PCM blocks behind a 44-byte WAV header, to outputs that can seek and to ones that cannot.
// A seekable output gets a provisional header at construction, which Commit overwrites with the
// final format and size. Otherwise the header waits until Accept has fixed the format from the
// first block, and its sizes are marked unknown. Accept therefore has to come before Write or
// WriteSilence, whose bytes add up in dataBytes_.
constexpr size_t kHeaderBytes = 44;
constexpr uint32_t kSizeUnknown = 0xFFFFFFFFu;

void Put16(uint8_t*& at, uint32_t value) {
    *at++ = uint8_t(value);
    *at++ = uint8_t(value >> 8);
}
void Put32(uint8_t*& at, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) *at++ = uint8_t(value >> shift);
}
void PutTag(uint8_t*& at, const char* tag) {
    for (int i = 0; i < 4; ++i) *at++ = uint8_t(tag[i]);
}

}  // namespace

WavWriter::WavWriter(const std::filesystem::path& path) : out_(path) {
    // A file gets its header now and its sizes at the end; standard output waits for the format.
    if (out_.Seekable()) WriteHeader();
}

void WavWriter::WriteHeader() {
    // The RIFF size counts 36 header bytes besides the data, so 1000 data bytes give 1036. Capping
    // the data at 36 below the 32-bit maximum keeps that sum from wrapping.
    uint32_t data = uint32_t(dataBytes_ > 0xFFFFFFFFull - 36 ? 0xFFFFFFFFull - 36 : dataBytes_);
    uint32_t riff = 36 + data;
    if (!out_.Seekable()) data = riff = kSizeUnknown;
    // Bits are rounded up to whole bytes: 16-bit stereo gives 2 * 2 = 4 bytes per sample frame,
    // and 176400 bytes per second at 44100 Hz.
    const uint32_t blockAlign = uint32_t(channels_ * ((bitsPerSample_ + 7) / 8));
    uint8_t header[kHeaderBytes];
    uint8_t* at = header;
    PutTag(at, "RIFF");
    Put32(at, riff);
    PutTag(at, "WAVE");
    PutTag(at, "fmt ");
    Put32(at, 16);
    Put16(at, 1);  // PCM
    Put16(at, uint32_t(channels_));
    Put32(at, uint32_t(sampleRate_));
    Put32(at, uint32_t(sampleRate_) * blockAlign);
    Put16(at, blockAlign);
    Put16(at, uint32_t(bitsPerSample_));
    PutTag(at, "data");
    Put32(at, data);
    if (headerWritten_) {
        out_.WriteAt(0, header, sizeof header);
    } else {
        out_.Write(header, sizeof header);
        headerWritten_ = true;
    }
}

bool WavWriter::Accept(const AudioBlock& block) {
    // The first block's format holds for the whole file. A block that differs gets false and
    // changes nothing.
    if (haveFormat_) {
        return block.sampleRate == sampleRate_ && block.channels == channels_ && block.bitsPerSample == bitsPerSample_;
    }
    sampleRate_ = block.sampleRate;
    channels_ = block.channels;
    bitsPerSample_ = block.bitsPerSample;
    haveFormat_ = true;
    if (!out_.Seekable()) WriteHeader();
    return true;
}

void WavWriter::Write(const AudioBlock& block) {
    if (block.pcmBytes <= 0 || block.pcm == nullptr) return;
    out_.Write(block.pcm, size_t(block.pcmBytes));
    dataBytes_ += uint32_t(block.pcmBytes);
}

void WavWriter::WriteSilence(uint64_t bytes) {
    // 8-bit PCM is unsigned: its silence is 128.
    const std::vector<uint8_t> quiet(size_t(bytes < 65536 ? bytes : 65536), uint8_t(bitsPerSample_ == 8 ? 128 : 0));
    // 150000 bytes go out as 65536, 65536 and 18928; for zero bytes the loop does not run.
    for (uint64_t left = bytes; left > 0;) {
        const size_t n = size_t(left < quiet.size() ? left : quiet.size());
        out_.Write(quiet.data(), n);
        left -= n;
    }
    dataBytes_ += bytes;
}

void WavWriter::Commit() {
    // An output that cannot seek gets its header here if no block was ever accepted, so even an
    // empty result has one.
    if (out_.Seekable() || !headerWritten_) WriteHeader();
    out_.Commit();
}

}  // namespace rmhost
