// PCM blocks as a RIFF WAVE file whose format is that of the first block.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "common/host_records.h"

namespace rmhost {

class WavWriter {
public:
    explicit WavWriter(const std::filesystem::path& path);
    ~WavWriter();  // completes the header if Finish was not called
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Appends the block's PCM; false (nothing written) when its format differs from the first.
    bool Write(const AudioBlock& block);
    // Writes the sizes into the header. Throws HostError when the file cannot be written.
    void Finish();

private:
    void WriteHeader();

    std::ofstream out_;
    std::filesystem::path path_;
    bool haveFormat_ = false;
    bool finished_ = false;
    int32_t sampleRate_ = 0, channels_ = 0, bitsPerSample_ = 0;
    uint64_t dataBytes_ = 0;
};

}  // namespace rmhost
