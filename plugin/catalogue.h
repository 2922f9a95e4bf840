// SPDX-License-Identifier: LGPL-2.1-or-later
// The decoder catalogue: thirteen rows and an all-zero row, fixed for the library's lifetime.
#pragma once

#include <cstdint>

#include "plugin/decoder_info.h"

const DecoderInfo* DecoderCatalogue();

// The first row that carries this fourcc, or null; the search stops at the first zero fourcc.
const DecoderInfo* FindCatalogueRow(uint32_t fourcc);

// True when a catalogue row carries this fourcc.
inline bool IsCataloguedFourcc(uint32_t fourcc) { return FindCatalogueRow(fourcc) != nullptr; }
