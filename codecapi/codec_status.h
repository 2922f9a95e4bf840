// SPDX-License-Identifier: LGPL-2.1-or-later
// Codec statuses: the signed 32-bit results of the codec libraries' entry points, in the
// platform's result-code form, negative for a failure. The plug-in returns kFail for a set-up it
// refuses for a reason of its own.
#pragma once

#include <cstdint>

constexpr int32_t kOk = 0;
constexpr int32_t kFail = int32_t(0x80004005u);            // the bitstream or the set-up was refused
constexpr int32_t kNotImplemented = int32_t(0x80004001u);  // a message the library does not know
constexpr int32_t kInvalidArgument = int32_t(0x80070057u);
constexpr int32_t kOutOfMemory = int32_t(0x8007000Eu);
