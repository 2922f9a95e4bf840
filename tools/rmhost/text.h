// Text conversions for messages: the tool prints UTF-8, Windows hands out UTF-16.
#pragma once

#include <cstdint>
#include <string>

namespace rmhost {

std::string Utf8(const std::u16string& text);
std::string Utf8(const std::wstring& text);
std::u16string Utf16(const std::string& utf8);
std::string FourccName(uint32_t code);  // unprintable bytes as '.'
// "RV40", "cook" -> fourcc value; false when the text is not four characters.
bool ParseFourcc(const std::string& text, uint32_t& code);

}  // namespace rmhost
