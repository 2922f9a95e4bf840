// SPDX-License-Identifier: LGPL-2.1-or-later
// Appending the container's fields to a growing file image: big-endian numbers through the
// shared big-endian stores, and raw bytes. Shared by the file writer and the header builders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace rmwrite {

void PutBig16(std::vector<uint8_t>& out, uint16_t value);
void PutBig32(std::vector<uint8_t>& out, uint32_t value);
void PutBytes(std::vector<uint8_t>& out, const char* text, size_t count);

}  // namespace rmwrite
