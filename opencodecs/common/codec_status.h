// Result codes of the open codec libraries' entry points, in the platform's result-code form:
// negative means failure.
#pragma once

#include <cstdint>

namespace opencodecs {

constexpr int32_t kOk = 0;
constexpr int32_t kFail = int32_t(0x80004005u);         // the bitstream or the set-up was refused
constexpr int32_t kNotImplemented = int32_t(0x80004001u);  // a message this library does not know
constexpr int32_t kInvalidArgument = int32_t(0x80070057u);
constexpr int32_t kOutOfMemory = int32_t(0x8007000Eu);

}  // namespace opencodecs
