// SPDX-License-Identifier: LGPL-2.1-or-later
// The byte order of the container and the stream headers it hands over: big-endian fields read
// through one bounds-checked reader and written through one bounds-checked writer, the loads
// and stores for code that has checked its bounds itself (the container reader throws, the file
// writer grows its buffer), and the in-place reversal that turns a header copy into native order.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// A big-endian field at p, whose bytes the caller has checked are there.
inline uint16_t LoadBigEndian16(const uint8_t* p) { return uint16_t(uint32_t(p[0]) << 8 | p[1]); }
inline uint32_t LoadBigEndian32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
inline void StoreBigEndian16(uint8_t* p, uint16_t value) {
    p[0] = uint8_t(value >> 8);
    p[1] = uint8_t(value);
}
inline void StoreBigEndian32(uint8_t* p, uint32_t value) {
    p[0] = uint8_t(value >> 24);
    p[1] = uint8_t(value >> 16);
    p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}

// Reads big-endian values at offsets inside [data, data + size). A read that does not lie
// wholly inside sets a sticky failure and yields 0, so a caller checks once after its reads.
class BigEndianReader {
public:
    BigEndianReader(const uint8_t* data, size_t size) : data_(data), size_(data != nullptr ? size : 0) {}

    bool Has(size_t offset, size_t count) const { return offset <= size_ && count <= size_ - offset; }
    uint32_t U8(size_t offset) { return Read(offset, 1); }
    uint32_t U16(size_t offset) { return Read(offset, 2); }
    uint32_t U32(size_t offset) { return Read(offset, 4); }
    bool ok() const { return ok_; }

private:
    uint32_t Read(size_t offset, size_t count) {
        if (!ok_ || !Has(offset, count)) {
            ok_ = false;
            return 0;
        }
        uint32_t value = 0;
        for (size_t i = 0; i < count; ++i) value = (value << 8) | data_[offset + i];
        return value;
    }

    const uint8_t* data_;
    size_t size_;
    bool ok_ = true;
};

// Writes big-endian values at offsets inside [data, data + size). A write that does not lie
// wholly inside writes nothing and sets a sticky failure, so a caller checks once after its
// writes.
class BigEndianWriter {
public:
    BigEndianWriter(uint8_t* data, size_t size) : data_(data), size_(data != nullptr ? size : 0) {}

    bool Has(size_t offset, size_t count) const { return offset <= size_ && count <= size_ - offset; }
    void U16(size_t offset, uint16_t value) {
        if (Check(offset, 2)) StoreBigEndian16(data_ + offset, value);
    }
    void U32(size_t offset, uint32_t value) {
        if (Check(offset, 4)) StoreBigEndian32(data_ + offset, value);
    }
    bool ok() const { return ok_; }

private:
    bool Check(size_t offset, size_t count) {
        if (ok_ && !Has(offset, count)) ok_ = false;
        return ok_;
    }

    uint8_t* data_;
    size_t size_;
    bool ok_ = true;
};

// Reverses the bytes of one field of a header copy in place.
inline void ReverseField(uint8_t* field, size_t width) {
    for (size_t i = 0; i < width / 2; ++i) {
        const uint8_t t = field[i];
        field[i] = field[width - 1 - i];
        field[width - 1 - i] = t;
    }
}

// A field of a converted copy, now in native order.
inline uint16_t NativeU16(const uint8_t* field) {
    uint16_t value;
    std::memcpy(&value, field, sizeof(value));
    return value;
}

inline uint32_t NativeU32(const uint8_t* field) {
    uint32_t value;
    std::memcpy(&value, field, sizeof(value));
    return value;
}
