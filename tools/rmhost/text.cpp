// SPDX-License-Identifier: LGPL-2.1-or-later
#include "tools/rmhost/text.h"

#include <windows.h>

#include "tools/rm/rm_file.h"

namespace rmhost {

// Converts text between UTF-16, UTF-8 and the ANSI code page, and fourccs to and from text. Wide
// and ANSI text both end in this one encoder, the ANSI text by way of UTF-16. It joins surrogate
// pairs into one code point; an unpaired surrogate is encoded by itself in three bytes.
std::string Utf8(const std::u16string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        uint32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The increment consumes the
            // second half of the pair.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        }
        if (c < 0x80) {
            out.push_back(char(c));
        } else if (c < 0x800) {
            out.push_back(char(0xC0 | (c >> 6)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.push_back(char(0xE0 | (c >> 12)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (c >> 18)));
            out.push_back(char(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

std::string Utf8(const std::wstring& text) {
    // With equal unit sizes the copy below needs no conversion, only another string type.
    static_assert(sizeof(wchar_t) == 2, "UTF-16 wide text");
    return Utf8(std::u16string(text.begin(), text.end()));
}

std::u16string Utf16(const std::string& utf8) {
    std::u16string out;
    for (size_t i = 0; i < utf8.size();) {
        const uint8_t b = uint8_t(utf8[i]);
        uint32_t c;
        size_t extra;
        if (b < 0x80) { c = b; extra = 0; }
        else if ((b >> 5) == 6) { c = b & 0x1F; extra = 1; }
        else if ((b >> 4) == 14) { c = b & 0x0F; extra = 2; }
        else { c = b & 0x07; extra = 3; }
        ++i;
        // Each following byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC. The bound on
        // i stops at the end of the text when a sequence is cut short.
        for (size_t k = 0; k < extra && i < utf8.size(); ++k, ++i) c = (c << 6) | (uint8_t(utf8[i]) & 0x3F);
        if (c >= 0x10000) {
            c -= 0x10000;
            out.push_back(char16_t(0xD800 + (c >> 10)));
            out.push_back(char16_t(0xDC00 + (c & 0x3FF)));
        } else {
            out.push_back(char16_t(c));
        }
    }
    return out;
}

std::string Utf8FromAnsi(const std::string& ansi) {
    // MultiByteToWideChar treats a length of 0 as an error, so empty text is answered here.
    if (ansi.empty()) return {};
    // The first call only measures and the second fills the string. A failed measurement yields
    // empty text.
    const int units = MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), nullptr, 0);
    std::wstring wide(size_t(units > 0 ? units : 0), L'\0');
    if (units > 0) MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), &wide[0], units);
    return Utf8(wide);
}

std::string FourccName(uint32_t code) { return rm::FourccText(code); }

bool ParseFourcc(const std::string& text, uint32_t& code) {
    // The length is counted in bytes, so four characters with an accented one among them are
    // refused. On false, code keeps its old value.
    if (text.size() != 4) return false;
    code = MakeFourcc(text[0], text[1], text[2], text[3]);
    return true;
}

}  // namespace rmhost
