// Allocation in the plug-in: it is built without C++ exceptions, so every allocation is a
// nothrow one and a failed allocation is an ordinary result (a null owner) that the caller
// turns into its own failure. These are the only places that use new.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>

// A new T owned by a unique_ptr, or null when no memory was left.
template <typename T, typename... Args>
std::unique_ptr<T> MakeOwned(Args&&... args) {
    return std::unique_ptr<T>(new (std::nothrow) T(std::forward<Args>(args)...));
}

// An array of count elements, or null when no memory was left. Elements of a trivial type are
// left uninitialised: memory nothing has written stays untouched (and uncommitted) until used.
template <typename T>
std::unique_ptr<T[]> AllocateArray(size_t count) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]);
}

using OwnedBytes = std::unique_ptr<uint8_t[]>;
inline OwnedBytes AllocateBytes(size_t count) { return AllocateArray<uint8_t>(count); }

// A growable array of trivially copyable elements without exceptions: growing reports a
// failure instead of throwing, keeps the elements held so far, and leaves new elements
// uninitialised. It never shrinks, so storage reserved up front is never taken again.
template <typename T>
class PodBuffer {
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
    bool Reserve(size_t count) {
        if (count <= capacity_) return true;
        std::unique_ptr<T[]> grown = AllocateArray<T>(count);
        if (!grown) return false;
        for (size_t i = 0; i < size_; ++i) grown[i] = elements_[i];
        elements_ = std::move(grown);
        capacity_ = count;
        return true;
    }
    // count elements; those beyond the old size are uninitialised. False when out of memory.
    bool Resize(size_t count) {
        if (!Reserve(count)) return false;
        size_ = count;
        return true;
    }
    bool PushBack(const T& value) {
        if (size_ == capacity_ && !Reserve(capacity_ != 0 ? 2 * capacity_ : 16)) return false;
        elements_[size_++] = value;
        return true;
    }
    void Clear() { size_ = 0; }

    T* data() { return elements_.get(); }
    const T* data() const { return elements_.get(); }
    size_t size() const { return size_; }
    size_t capacity() const { return capacity_; }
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
