// Owned bytes that are not value-initialised: what is written before it is read costs no fill,
// and the pages nobody writes are never touched (so never resident).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

class ByteBuffer {
public:
    // Makes room for at least count bytes; a larger buffer replaces the old one, whose bytes are
    // not kept. Throws std::bad_alloc.
    void Reserve(size_t count) {
        if (count <= capacity_) return;
        bytes_.reset();
        capacity_ = 0;
        bytes_.reset(new uint8_t[count]);
        capacity_ = count;
    }
    void Release() {
        bytes_.reset();
        capacity_ = 0;
    }

    uint8_t* data() { return bytes_.get(); }
    const uint8_t* data() const { return bytes_.get(); }
    size_t capacity() const { return capacity_; }

private:
    std::unique_ptr<uint8_t[]> bytes_;
    size_t capacity_ = 0;
};
