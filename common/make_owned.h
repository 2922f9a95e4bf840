// SPDX-License-Identifier: LGPL-2.1-or-later
// Objects and arrays that cannot throw. The shipped code is built without C++ exceptions, so
// every allocation is a nothrow one: running out of memory gives a null owner, which the caller
// turns into its own failure.
#pragma once

#include <cstddef>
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
