// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rmhost/system_text.h"

#include "tools/rmhost/text.h"

namespace rmhost {

// Asks Windows for the message of an error number, trims the line break and spaces at its end and
// appends the number, which stands alone when nothing is left.
std::string SystemText(DWORD error) {
    wchar_t buffer[512] = {};
    // Inserts such as %1 stay in the text, as no arguments are passed for them.
    DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, buffer,
                                  DWORD(sizeof buffer / sizeof buffer[0]), nullptr);
    while (length > 0 && (buffer[length - 1] == L'\n' || buffer[length - 1] == L'\r' || buffer[length - 1] == L' ')) {
        --length;
    }
    const std::string number = "(error " + std::to_string(error) + ")";
    if (length == 0) return number;
    return Utf8(std::wstring(buffer, length)) + " " + number;
}

}  // namespace rmhost
