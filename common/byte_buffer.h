// Owned bytes that are not value-initialised: what is written before it is read costs no fill,
// and the pages nobody writes are never touched (so never resident). The first byte is aligned
// to 64 bytes (a cache line), so that the rows of the usual picture widths start on vector and
// line boundaries whatever alignment the heap gives (8 bytes on 32-bit Windows). Under
// AddressSanitizer the bytes are allocated at exactly their count instead, so that a read or
// write one byte past them is reported.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/owned.h"

#if defined(__SANITIZE_ADDRESS__)
#define RMVB_EXACT_BUFFERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RMVB_EXACT_BUFFERS 1
#endif
#endif

class ByteBuffer {
public:
    // Makes room for at least count bytes; a larger buffer replaces the old one, whose bytes are
    // not kept. False when no memory was left (the buffer is empty then).
    bool Reserve(size_t count) {
        if (count <= capacity_) return true;
        Release();
#if defined(RMVB_EXACT_BUFFERS)
        storage_ = AllocateBytes(count);
        if (!storage_) return false;
        data_ = storage_.get();
#else
        if (count > SIZE_MAX - kAlignment) return false;
        storage_ = AllocateBytes(count + kAlignment - 1);
        if (!storage_) return false;
        const uintptr_t address = reinterpret_cast<uintptr_t>(storage_.get());
        data_ = storage_.get() + (kAlignment - address % kAlignment) % kAlignment;
#endif
        capacity_ = count;
        return true;
    }
    void Release() {
        storage_.reset();
        data_ = nullptr;
        capacity_ = 0;
    }

    uint8_t* data() { return data_; }
    const uint8_t* data() const { return data_; }
    size_t capacity() const { return capacity_; }

private:
    static constexpr size_t kAlignment = 64;

    OwnedBytes storage_;
    uint8_t* data_ = nullptr;
    size_t capacity_ = 0;
};
