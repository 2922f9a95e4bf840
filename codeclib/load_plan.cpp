// SPDX-License-Identifier: LGPL-2.1-or-later
#include "codeclib/load_plan.h"

namespace {

bool IsSeparator(char16_t unit) { return unit == u'\\' || unit == u'/'; }

}  // namespace

bool CompleteKnownFolderPath(LoadFolder folder, uint32_t reportedLength, const char16_t* name, char16_t* path,
                             uint32_t capacity) {
    if (name == nullptr || path == nullptr || reportedLength == 0 || reportedLength >= capacity) return false;
    uint32_t length = reportedLength;
    // C:\App\host.exe shrinks from 15 units to 7, its last separator kept.
    if (folder == LoadFolder::ApplicationFolder) {
        while (length > 0 && !IsSeparator(path[length - 1])) --length;
        if (length == 0) return false;
    } else if (folder == LoadFolder::SystemFolder) {
        if (!IsSeparator(path[length - 1])) {
            if (length + 1 >= capacity) return false;
            path[length++] = u'\\';
        }
    } else {
        return false;
    }
    uint32_t nameLength = 0;
    while (name[nameLength] != 0) ++nameLength;
    // length is below capacity here, so the subtraction cannot wrap; 20 of 260 leaves room for 239
    // units.
    if (nameLength >= capacity - length) return false;
    for (uint32_t i = 0; i <= nameLength; ++i) path[length + i] = name[i];
    return true;
}
