// SPDX-License-Identifier: LGPL-2.1-or-later
// The bytes of a file, read at given offsets. The reader reads the headers with a few jumps and
// then the packets front to back in large blocks, so a file source seeks only when asked for an
// offset other than where its last read ended (RealMedia files are often larger than a 32-bit
// process can map).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace rm {

class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Reads up to `count` bytes at `offset`; the number read (short only at the end).
    virtual size_t ReadAt(uint64_t offset, void* buffer, size_t count) = 0;
};

class MemorySource final : public ByteSource {
public:
    explicit MemorySource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint64_t Size() const override { return bytes_.size(); }
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override;

private:
    std::vector<uint8_t> bytes_;
};

class FileSource final : public ByteSource {
public:
    // Throws RmError when the file cannot be opened.
    explicit FileSource(const std::filesystem::path& path);
    uint64_t Size() const override { return size_; }
    size_t ReadAt(uint64_t offset, void* buffer, size_t count) override;

private:
    std::ifstream file_;
    uint64_t size_ = 0;
    uint64_t position_ = 0;  // where the stream stands
};

}  // namespace rm
