// SPDX-License-Identifier: LGPL-2.1-or-later
// A folder, file name or candidate path of the codec library search: UTF-16 text in storage of
// its own, so that no step of the search needs the heap. The longest text the search makes is a
// registry folder of 519 units with a separator appended, followed by a file name.
#pragma once

#include <cstdint>
#include <string_view>

class CodecPath {
public:
    static constexpr uint32_t kCapacity = 600;  // units, the terminator included

    CodecPath() = default;
    // The text, or an empty path when it does not fit.
    explicit CodecPath(std::u16string_view text) {
        if (!Append(text)) Clear();
    }

    // Appends the whole text, or nothing when it would not fit (then false).
    [[nodiscard]] bool Append(std::u16string_view text);
    void Clear() {
        length_ = 0;
        units_[0] = 0;
    }

    const char16_t* c_str() const { return units_; }
    uint32_t size() const { return length_; }
    bool empty() const { return length_ == 0; }
    char16_t back() const { return length_ != 0 ? units_[length_ - 1] : char16_t(0); }
    std::u16string_view view() const { return std::u16string_view(units_, length_); }

    friend bool operator==(const CodecPath& a, std::u16string_view b) { return a.view() == b; }
    friend bool operator!=(const CodecPath& a, std::u16string_view b) { return a.view() != b; }

private:
    char16_t units_[kCapacity] = {};
    uint32_t length_ = 0;
};

// The length of a NUL-terminated UTF-16 text.
inline std::u16string_view TextOf(const char16_t* text) {
    return text != nullptr ? std::u16string_view(text) : std::u16string_view();
}
