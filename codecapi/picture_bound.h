// SPDX-License-Identifier: LGPL-2.1-or-later
// The largest picture a RealVideo stream may declare or announce, shared by the decoder and the
// open video library: 2^24 pixels (4096 x 4096, 16384 x 1024). Each side fits the 16-bit fields
// of the stream header, but their product does not fit a 32-bit process: at this bound the
// decoder's two picture buffers already take 64 MB and the codec's own pictures as much again,
// while 20480 x 10240 would need well over a gigabyte before a single picture came out.
#pragma once

#include <cstdint>

constexpr uint64_t kLargestStreamPixels = uint64_t(1) << 24;
