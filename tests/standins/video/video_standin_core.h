// SPDX-License-Identifier: LGPL-2.1-or-later
// The stand-in video codec library's behaviour, in portable C++: the export layer (or a test
// linking this in-process) forwards each codec operation here with the family it came through.
#pragma once

#include <cstdint>

#include "tests/standins/video/video_standin_control.h"

namespace videostandin {

void Configure(const Settings* settings);

int32_t CustomMessage(NameFamily family, const void* message, void* instance);
int32_t Free(NameFamily family, void* instance);
int32_t HiveMessage(NameFamily family, const void* message, void* instance);
int32_t Init(NameFamily family, const void* record, void** instance);
int32_t Transform(NameFamily family, const uint8_t* payload, uint8_t* picture, const void* input, void* output,
                  void* instance);

}  // namespace videostandin
