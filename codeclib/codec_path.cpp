// SPDX-License-Identifier: LGPL-2.1-or-later
#include "codeclib/codec_path.h"

bool CodecPath::Append(std::u16string_view text) {
    if (text.size() >= kCapacity - length_) return false;
    for (char16_t unit : text) units_[length_++] = unit;
    units_[length_] = 0;
    return true;
}
