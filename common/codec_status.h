// Codec statuses: signed 32-bit results in the platform's result-code form, negative for a failure.
#pragma once

#include <cstdint>

// The status of a codec set-up that failed for a reason of the plug-in's own.
constexpr int32_t kEFail = int32_t(0x80004005u);
