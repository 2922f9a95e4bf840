// SPDX-License-Identifier: LGPL-2.1-or-later
// PCM blocks as a RIFF WAVE file whose format is that of the first block. On standard output
// (no going back) the header goes out with the first block and says "size unknown".
#pragma once

#include <cstdint>
#include <filesystem>

#include "common/host_records.h"
#include "tools/rmhost/output_file.h"

namespace rmhost {

class WavWriter {
public:
    // Throws HostError when the file cannot be made.
    explicit WavWriter(const std::filesystem::path& path);
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Whether the block is in the file's format; the first block sets it.
    bool Accept(const AudioBlock& block);
    // Appends the PCM of an accepted block.
    void Write(const AudioBlock& block);
    // Appends this many bytes of silence in the file's format (a gap in the sound).
    void WriteSilence(uint64_t bytes);
    // Writes the sizes into the header and puts the file in place. Throws HostError when the
    // file cannot be written.
    void Commit();

private:
    void WriteHeader();

    OutputFile out_;
    bool haveFormat_ = false;
    bool headerWritten_ = false;
    int32_t sampleRate_ = 0, channels_ = 0, bitsPerSample_ = 0;
    uint64_t dataBytes_ = 0;
};

}  // namespace rmhost
