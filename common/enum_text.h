// SPDX-License-Identifier: LGPL-2.1-or-later
// Enumerators as text for messages: one table of texts per enumeration, in enumerator order.
#pragma once

#include <cstddef>

// The text of an enumerator; a value past the table gives the last text.
template <typename Enum, size_t Count>
const char* EnumText(Enum value, const char* const (&texts)[Count]) {
    const size_t index = size_t(value);
    return texts[index < Count ? index : Count - 1];
}
