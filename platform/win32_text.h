// SPDX-License-Identifier: LGPL-2.1-or-later
// UTF-16 text as the Windows W functions take it: char16_t and wchar_t are the same 16-bit units
// on Windows, so the conversion is a cast.
#pragma once

#include <wchar.h>

#include <string>

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 text is passed to the W functions as is");

inline const wchar_t* Wide(const char16_t* text) { return reinterpret_cast<const wchar_t*>(text); }
inline const wchar_t* Wide(const std::u16string& text) { return Wide(text.c_str()); }
inline std::u16string FromWide(const wchar_t* text, size_t length) {
    return std::u16string(reinterpret_cast<const char16_t*>(text), length);
}
inline std::u16string FromWide(const wchar_t* text) { return FromWide(text, wcslen(text)); }
