// The decoder catalogue: thirteen rows and an all-zero row, fixed for the library's lifetime.
#pragma once

#include <cstdint>

#include "plugin/decoder_info.h"

const DecoderInfo* DecoderCatalogue();

// True when a catalogue row carries this fourcc; the search stops at the first zero fourcc.
bool IsCataloguedFourcc(uint32_t fourcc);
