// SPDX-License-Identifier: LGPL-2.1-or-later
// The stand-in audio codec library's behaviour, in portable C++: the export layer (or a test
// linking this in-process) forwards each codec operation here.
#pragma once

#include <cstdint>

#include "tests/standins/audio/audio_standin_control.h"

namespace audiostandin {

void Configure(const Settings* settings);

int32_t CloseCodec(void* instance);
int32_t Decode(void* instance, const uint8_t* frame, int32_t frameLength, uint8_t* pcm, int32_t* pcmLength,
               int32_t flag);
int32_t FreeDecoder(void* instance);
void GetFlavorProperty();
int32_t InitDecoder(void* instance, const void* record);
int32_t OpenCodec(void** instance);
int32_t OpenCodec2(void** instance, const char* codecFolder);
int32_t SetFlavor(void* instance, uint32_t flavor);
int32_t SetDLLAccessPath(const char* accessPath);

}  // namespace audiostandin
