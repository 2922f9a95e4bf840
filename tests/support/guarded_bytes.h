// SPDX-License-Identifier: LGPL-2.1-or-later
// Bytes placed flush against an inaccessible page, so that reading one byte past them faults.
#pragma once

#include <cstddef>
#include <cstdint>

class GuardedBytes {
public:
    GuardedBytes(const uint8_t* bytes, size_t count);
    ~GuardedBytes();
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    const uint8_t* data() const { return data_; }

private:
    void* region_ = nullptr;
    uint8_t* data_ = nullptr;
    size_t count_ = 0;
};
