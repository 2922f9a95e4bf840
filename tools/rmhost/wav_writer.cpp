#include "tools/rmhost/wav_writer.h"

#include "tools/rmhost/host_error.h"

namespace rmhost {
namespace {

void Put16(std::ofstream& out, uint32_t value) {
    const char bytes[2] = {char(value), char(value >> 8)};
    out.write(bytes, 2);
}
void Put32(std::ofstream& out, uint32_t value) {
    const char bytes[4] = {char(value), char(value >> 8), char(value >> 16), char(value >> 24)};
    out.write(bytes, 4);
}

}  // namespace

WavWriter::WavWriter(const std::filesystem::path& path) : out_(path, std::ios::binary), path_(path) {
    if (!out_) throw HostError("cannot write " + path.u8string());
    WriteHeader();
}

WavWriter::~WavWriter() {
    try {
        Finish();
    } catch (...) {
        // A destructor reports nothing; Finish called directly does.
    }
}

void WavWriter::WriteHeader() {
    const uint32_t data = uint32_t(dataBytes_ > 0xFFFFFFFFull - 36 ? 0xFFFFFFFFull - 36 : dataBytes_);
    const uint32_t blockAlign = uint32_t(channels_ * ((bitsPerSample_ + 7) / 8));
    out_.seekp(0);
    out_.write("RIFF", 4);
    Put32(out_, 36 + data);
    out_.write("WAVEfmt ", 8);
    Put32(out_, 16);
    Put16(out_, 1);  // PCM
    Put16(out_, uint32_t(channels_));
    Put32(out_, uint32_t(sampleRate_));
    Put32(out_, uint32_t(sampleRate_) * blockAlign);
    Put16(out_, blockAlign);
    Put16(out_, uint32_t(bitsPerSample_));
    out_.write("data", 4);
    Put32(out_, data);
}

bool WavWriter::Write(const AudioBlock& block) {
    if (!haveFormat_) {
        sampleRate_ = block.sampleRate;
        channels_ = block.channels;
        bitsPerSample_ = block.bitsPerSample;
        haveFormat_ = true;
    } else if (block.sampleRate != sampleRate_ || block.channels != channels_ || block.bitsPerSample != bitsPerSample_) {
        return false;
    }
    if (block.pcmBytes <= 0 || block.pcm == nullptr) return true;
    out_.seekp(0, std::ios::end);
    out_.write(reinterpret_cast<const char*>(block.pcm), block.pcmBytes);
    if (!out_) throw HostError("cannot write " + path_.u8string());
    dataBytes_ += uint32_t(block.pcmBytes);
    return true;
}

void WavWriter::Finish() {
    if (finished_) return;
    finished_ = true;
    WriteHeader();
    out_.close();
    if (!out_) throw HostError("cannot write " + path_.u8string());
}

}  // namespace rmhost
