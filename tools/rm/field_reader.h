// SPDX-License-Identifier: LGPL-2.1-or-later
// Bounds-checked reading of the container's big-endian fields from a byte range. Every read past
// the end throws an RmError naming the structure being read, so a short or damaged file never
// reads stray memory. (The decoders have their own, non-throwing reader for the codec headers.)
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/big_endian.h"
#include "common/fourcc.h"
#include "tools/rm/rm_error.h"

namespace rm {

class FieldReader {
public:
    FieldReader(const uint8_t* data, size_t size, const char* what) : data_(data), size_(size), what_(what) {}

    size_t Remaining() const { return size_ - offset_; }

    uint8_t U8() { return *Take(1); }
    uint16_t U16() { return LoadBigEndian16(Take(2)); }
    uint32_t U32() { return LoadBigEndian32(Take(4)); }
    // Four raw bytes as a fourcc value.
    uint32_t Fourcc() {
        const uint8_t* p = Take(4);
        return MakeFourcc(char(p[0]), char(p[1]), char(p[2]), char(p[3]));
    }
    const uint8_t* Bytes(size_t count) { return Take(count); }
    std::string Text(size_t count) {
        const uint8_t* p = Take(count);
        return std::string(reinterpret_cast<const char*>(p), count);
    }
    void Skip(size_t count) { Take(count); }
    void Seek(size_t offset) {
        if (offset > size_) Fail(offset - size_);
        offset_ = offset;
    }

private:
    const uint8_t* Take(size_t count) {
        if (count > Remaining()) Fail(count - Remaining());
        const uint8_t* p = data_ + offset_;
        offset_ += count;
        return p;
    }
    [[noreturn]] void Fail(size_t missing) const {
        throw RmError(RmFault::Corrupted, std::string(what_) + " is cut short (" + std::to_string(missing) + " byte(s) missing at offset " +
                      std::to_string(offset_) + " of " + std::to_string(size_) + ")");
    }

    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
    const char* what_;
};

}  // namespace rm
