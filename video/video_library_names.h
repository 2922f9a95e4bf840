// SPDX-License-Identifier: LGPL-2.1-or-later
// The two file names under which a stream's video codec library is looked for.
#pragma once

#include <cstdint>

struct VideoLibraryNames {
    const char16_t* preferred;  // "drvi.dll" for RV41, "drv2.dll" for RV20, else "drvc.dll"
    char16_t legacy[16];        // "drv?3260.dll" with the fourcc's third character
};

VideoLibraryNames VideoLibraryNamesFor(uint32_t fourcc);
