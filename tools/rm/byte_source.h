// Random access to the bytes of a file, so the reader never holds more than one chunk header or
// one packet in memory (RealMedia files are often larger than a 32-bit process can map).
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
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
};

}  // namespace rm
