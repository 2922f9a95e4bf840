// SPDX-License-Identifier: LGPL-2.1-or-later
// The two file names under which a stream's audio codec library is looked for.
#pragma once

#include <cstdint>

struct AudioLibraryNames {
    char16_t preferred[16];  // "<base>.dll"
    char16_t legacy[16];     // "<base>3260.dll"
};

// The base name is the fourcc's bytes, first byte first, up to a zero byte; "RACP" becomes
// "RAAC", since both AAC variants share one library.
AudioLibraryNames AudioLibraryNamesFor(uint32_t fourcc);
