// SPDX-License-Identifier: LGPL-2.1-or-later
// Text conversions for messages: the tool prints UTF-8, Windows hands out UTF-16.
#pragma once

#include <cstdint>
#include <string>

namespace rmhost {

std::string Utf8(const std::u16string& text);
std::string Utf8(const std::wstring& text);
std::u16string Utf16(const std::string& utf8);
// Narrow text in the ANSI code page (what the loader's narrow names and the audio codec's folder
// text are) as UTF-8.
std::string Utf8FromAnsi(const std::string& ansi);
std::string FourccName(uint32_t code);  // unprintable bytes as '.'
// "RV40", "cook" -> fourcc value; false when the text is not four characters.
bool ParseFourcc(const std::string& text, uint32_t& code);

}  // namespace rmhost
