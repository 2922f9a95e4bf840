// SPDX-License-Identifier: LGPL-2.1-or-later
// Buffers that cannot throw. The plug-in is built without C++ exceptions, so running out of
// memory is an ordinary result that the caller turns into its own failure: every growth gives
// false and is [[nodiscard]], so that no failure goes unseen. The plug-in's buffers and the codec
// library cache's blocks come from here; single objects come from make_owned.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>

#include "common/make_owned.h"

#if defined(__SANITIZE_ADDRESS__)
#define RMVB_EXACT_BUFFERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define RMVB_EXACT_BUFFERS 1
#endif
#endif

// Uninitialised bytes that carry their count, for buffers whose size the codec is told.
// Allocate replaces what is held; when no memory was left the owner is empty (size 0).
class SizedBytes {
public:
    [[nodiscard]] bool Allocate(size_t count) {
        Reset();
        bytes_ = AllocateArray<uint8_t>(count);
        if (!bytes_) return false;
        size_ = count;
        return true;
    }
    void Reset() {
        bytes_.reset();
        size_ = 0;
    }

    uint8_t* data() { return bytes_.get(); }
    const uint8_t* data() const { return bytes_.get(); }
    size_t size() const { return size_; }
    explicit operator bool() const { return bytes_ != nullptr; }
    uint8_t& operator[](size_t i) { return bytes_[i]; }

private:
    std::unique_ptr<uint8_t[]> bytes_;
    size_t size_ = 0;
};

// A growable array of trivially copyable elements: growing reports a failure instead of
// throwing, keeps the elements held so far, and leaves new elements uninitialised. It never
// shrinks, so storage reserved up front is never taken again.
template <typename T>
class PodBuffer {
    static_assert(std::is_trivially_copyable<T>::value, "elements are copied as plain bytes");

public:
    PodBuffer() = default;
    PodBuffer(const PodBuffer&) = delete;
    PodBuffer& operator=(const PodBuffer&) = delete;
    PodBuffer(PodBuffer&& other) noexcept
        : elements_(std::move(other.elements_)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    PodBuffer& operator=(PodBuffer&& other) noexcept {
        elements_ = std::move(other.elements_);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
        return *this;
    }

    // Room for at least count elements; false when no memory was left (nothing changes then).
    [[nodiscard]] bool Reserve(size_t count) {
        if (count <= capacity_) return true;
        std::unique_ptr<T[]> grown = AllocateArray<T>(count);
        if (!grown) return false;
        for (size_t i = 0; i < size_; ++i) grown[i] = elements_[i];
        elements_ = std::move(grown);
        capacity_ = count;
        return true;
    }
    // count elements; those beyond the old size are uninitialised. False when out of memory.
    [[nodiscard]] bool Resize(size_t count) {
        if (!Reserve(count)) return false;
        size_ = count;
        return true;
    }
    [[nodiscard]] bool PushBack(const T& value) {
        if (size_ == capacity_ && !Reserve(capacity_ != 0 ? 2 * capacity_ : 16)) return false;
        elements_[size_++] = value;
        return true;
    }
    void Clear() { size_ = 0; }

    T* data() { return elements_.get(); }
    const T* data() const { return elements_.get(); }
    size_t size() const { return size_; }
    T& operator[](size_t i) { return elements_[i]; }
    const T& operator[](size_t i) const { return elements_[i]; }
    T* begin() { return data(); }
    T* end() { return data() + size_; }
    const T* begin() const { return data(); }
    const T* end() const { return data() + size_; }

private:
    std::unique_ptr<T[]> elements_;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// Uninitialised bytes whose first byte is aligned to 64 bytes (a cache line), so that the rows
// of the usual picture widths start on vector and line boundaries whatever alignment the heap
// gives (8 bytes on 32-bit Windows); the pages nobody writes are never touched (so never
// resident). Under AddressSanitizer the bytes are allocated at exactly their count instead, so
// that a read or write one byte past them is reported.
class ByteBuffer {
public:
    // Makes room for at least count bytes; a larger buffer replaces the old one, whose bytes are
    // not kept. False when no memory was left (the buffer is empty then).
    [[nodiscard]] bool Reserve(size_t count) {
        if (count <= capacity_) return true;
        Release();
#if defined(RMVB_EXACT_BUFFERS)
        storage_ = AllocateArray<uint8_t>(count);
        if (!storage_) return false;
        data_ = storage_.get();
#else
        if (count > SIZE_MAX - kAlignment) return false;
        storage_ = AllocateArray<uint8_t>(count + kAlignment - 1);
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

private:
    static constexpr size_t kAlignment = 64;

    std::unique_ptr<uint8_t[]> storage_;
    uint8_t* data_ = nullptr;
    size_t capacity_ = 0;
};
