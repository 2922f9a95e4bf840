// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rmwrite/field_writer.h"

#include <iterator>

#include "common/big_endian.h"

namespace rmwrite {

// Appends to the end of a byte vector: numbers are laid out big-endian in a local array first, so
// the vector grows by exactly 2 or 4 bytes, and PutBytes copies its input unchanged.
void PutBig16(std::vector<uint8_t>& out, uint16_t value) {
    uint8_t field[2];
    StoreBigEndian16(field, value);
    out.insert(out.end(), std::begin(field), std::end(field));
}

void PutBig32(std::vector<uint8_t>& out, uint32_t value) {
    uint8_t field[4];
    StoreBigEndian32(field, value);
    out.insert(out.end(), std::begin(field), std::end(field));
}

void PutBytes(std::vector<uint8_t>& out, const char* text, size_t count) { out.insert(out.end(), text, text + count); }

}  // namespace rmwrite
