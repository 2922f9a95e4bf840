// SPDX-License-Identifier: LGPL-2.1-or-later
// A file the tool writes: under a temporary name beside its target, renamed over the target only
// when the run has finished, so an interrupted or refused run leaves an old file as it was. The
// temporary file is removed when the run fails, is interrupted from the console, or (left by a
// run that was killed) when a later run writes the same target. The name "-" is standard output
// instead (written straight through, never renamed).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "platform/win32_handles.h"

namespace rmhost {

// True for the name that means standard output.
bool IsStandardOutput(const std::filesystem::path& path);

class OutputFile {
public:
    // Throws HostError with the system's reason when the temporary file cannot be made.
    explicit OutputFile(const std::filesystem::path& target);
    ~OutputFile();  // without Commit: the temporary file is removed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Each throws HostError with the system's reason when the bytes cannot be written.
    void Write(const void* data, size_t size);
    // Only for a file (not standard output): overwrites bytes already written.
    void WriteAt(uint64_t offset, const void* data, size_t size);
    bool Seekable() const { return !toStandardOutput_; }
    // Writes what is pending and puts the file in its target's place.
    void Commit();
    const std::filesystem::path& Target() const { return target_; }

private:
    void Flush();
    [[noreturn]] void Fail(DWORD error) const;

    std::filesystem::path target_, temporary_;
    bool toStandardOutput_ = false;
    win32::UniqueFile file_;
    HANDLE handle_ = INVALID_HANDLE_VALUE;  // file_'s, or standard output's (not owned)
    std::vector<uint8_t> pending_;
    uint64_t written_ = 0;  // bytes the system took so far (WriteAt's included)
    bool committed_ = false;
};

}  // namespace rmhost
