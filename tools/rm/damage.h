// SPDX-License-Identifier: LGPL-2.1-or-later
// A stretch of a file the reader could not use: where it starts, how long it is and what was
// wrong with its first bytes. The reader goes on after it; the user is told once per stretch.
#pragma once

#include <cstdint>
#include <string>

namespace rm {

struct DamagedRegion {
    uint64_t offset = 0;  // in the file
    uint64_t length = 0;  // bytes skipped (0: packets missing at the file's end, nothing to skip)
    std::string reason;
};

}  // namespace rm
