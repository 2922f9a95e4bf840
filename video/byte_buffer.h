// Owned bytes that are not value-initialised: what is written before it is read costs no fill,
// and the pages nobody writes are never touched (so never resident). The first byte is aligned
// to 64 bytes (a cache line), so that the rows of the usual picture widths start on vector and
// line boundaries whatever alignment the heap gives (8 bytes on 32-bit Windows). Under
// AddressSanitizer the bytes are allocated at exactly their count instead, so that a read or
// write one byte past them is reported.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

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
    // not kept. Throws std::bad_alloc.
    void Reserve(size_t count) {
        if (count <= capacity_) return;
        Release();
#if defined(RMVB_EXACT_BUFFERS)
        storage_.reset(new uint8_t[count]);
        data_ = storage_.get();
#else
        if (count > SIZE_MAX - kAlignment) throw std::bad_alloc();
        storage_.reset(new uint8_t[count + kAlignment - 1]);
        const uintptr_t address = reinterpret_cast<uintptr_t>(storage_.get());
        data_ = storage_.get() + (kAlignment - address % kAlignment) % kAlignment;
#endif
        capacity_ = count;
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

    std::unique_ptr<uint8_t[]> storage_;
    uint8_t* data_ = nullptr;
    size_t capacity_ = 0;
};
