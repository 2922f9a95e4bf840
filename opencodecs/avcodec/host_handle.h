// SPDX-License-Identifier: LGPL-2.1-or-later
// A codec instance handed to the host as an opaque handle: the host holds it between the
// library's create and free operations, and these two functions are the only places where the
// owner changes hands.
#pragma once

#include <memory>

namespace opencodecs {

template <typename T>
void* GiveToHost(std::unique_ptr<T> instance) {
    return instance.release();
}

template <typename T>
std::unique_ptr<T> TakeFromHost(void* handle) {
    return std::unique_ptr<T>(static_cast<T*>(handle));
}

}  // namespace opencodecs
