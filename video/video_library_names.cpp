// SPDX-License-Identifier: LGPL-2.1-or-later
#include "video/video_library_names.h"

#include "common/fourcc.h"

// Chooses the preferred library by the whole fourcc but the legacy name by one character of it, so
// RV40 and RV41 differ in the first and share the second.
VideoLibraryNames VideoLibraryNamesFor(uint32_t streamFourcc) {
    VideoLibraryNames names{};
    if (streamFourcc == fourcc::RV41) {
        names.preferred = u"drvi.dll";
    } else if (streamFourcc == fourcc::RV20) {
        names.preferred = u"drv2.dll";
    } else {
        names.preferred = u"drvc.dll";
    }
    const char16_t legacy[] = u"drv?3260.dll";
    // The count includes the terminating zero: 13 units of the 16.
    for (unsigned i = 0; i < sizeof(legacy) / sizeof(legacy[0]); ++i) names.legacy[i] = legacy[i];
    names.legacy[3] = char16_t((streamFourcc >> 16) & 0xFF);
    return names;
}
