// SPDX-License-Identifier: LGPL-2.1-or-later
// Which audio packets start a super-block: those get the sync flag, so the plug-in restarts its
// assembly and takes their time. A keyframe packet always starts one; otherwise rows are
// counted modulo the rows per super-block, for files that mark only the first.
#pragma once

#include <cstdint>

namespace rm {

class AudioRowSync {
public:
    // rowsPerSuperBlock 0 or 1: every packet stands alone (not interleaved, or AAC).
    explicit AudioRowSync(uint32_t rowsPerSuperBlock) : rows_(rowsPerSuperBlock < 1 ? 1 : rowsPerSuperBlock) {}

    bool Next(bool keyframe) {
        if (keyframe) row_ = 0;
        const bool sync = row_ == 0;
        row_ = (row_ + 1) % rows_;
        return sync;
    }

private:
    uint32_t rows_;
    uint32_t row_ = 0;
};

}  // namespace rm
