// SPDX-License-Identifier: LGPL-2.1-or-later
// What the fuzz targets share: a reader that takes the fuzz input front to back (zeros once it
// runs out, so any input is a valid run and seed files are easy to write), exact-size copies so
// that a read past the host's bytes faults, a check that ends the run, and the record of which
// classes of bad input a run has tried.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sanitizer/asan_interface.h>
#include <set>
#include <string>

namespace fuzz {

class Input {
public:
    Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Empty() const { return offset_ >= size_; }
    size_t Remaining() const { return Empty() ? 0 : size_ - offset_; }

    uint8_t U8() { return Empty() ? 0 : data_[offset_++]; }
    uint16_t U16() { return uint16_t(U8() | (U8() << 8)); }
    uint32_t U32() { return uint32_t(U16()) | (uint32_t(U16()) << 16); }
    uint64_t U64() { return uint64_t(U32()) | (uint64_t(U32()) << 32); }
    int32_t I32() { return int32_t(U32()); }
    int64_t I64() { return int64_t(U64()); }
    double F64() {
        const uint64_t bits = U64();
        double value;
        std::memcpy(&value, &bits, sizeof(value));
        return value;
    }
    // Up to `count` bytes (fewer when the input ends); the view stays valid for the run.
    const uint8_t* Bytes(size_t count, size_t* got) {
        *got = count < Remaining() ? count : Remaining();
        const uint8_t* start = data_ + offset_;
        offset_ += *got;
        return start;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t offset_ = 0;
};

// A heap copy of exactly `size` bytes, so AddressSanitizer catches a read one byte past it.
inline std::unique_ptr<uint8_t[]> ExactCopy(const uint8_t* bytes, size_t size) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size == 0 ? 1 : size]);
    if (size != 0) std::memcpy(copy.get(), bytes, size);
    return copy;
}

[[noreturn]] inline void Fail(const char* file, int line, const char* what) {
    std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n", file, line, what);
    std::abort();
}

// Checks that a region is wholly live memory, as reading every byte would, at the speed of
// AddressSanitizer's shadow; a bad byte is then read so the report names it and its block.
inline void Touch(const uint8_t* bytes, size_t size) {
    if (size == 0) return;
    void* bad = __asan_region_is_poisoned(const_cast<uint8_t*>(bytes), size);
    if (bad != nullptr) {
        volatile uint8_t byte = *static_cast<volatile uint8_t*>(bad);
        (void)byte;
        Fail(__FILE__, __LINE__, "a region the host or the codec reads is not live memory");
    }
}


// Notes the first time this process tries a class of bad input (fuzz.sh collects the lines).
// Called on every run, often many times: the classes are string literals, looked up by address
// first so that a class already seen costs no allocation.
inline void Tried(const char* badInputClass) {
    static auto* seenAddresses = new std::set<const char*>;
    static auto* seen = new std::set<std::string>;
    if (!seenAddresses->insert(badInputClass).second) return;
    if (seen->insert(badInputClass).second) std::fprintf(stderr, "BAD-INPUT-CLASS %s\n", badInputClass);
}

}  // namespace fuzz

#define FUZZ_CHECK(condition) \
    do {                      \
        if (!(condition)) ::fuzz::Fail(__FILE__, __LINE__, #condition); \
    } while (0)
