// Finding, loading and sharing the codec vendor's libraries.
#pragma once

#include <utility>

#include "codeclib/platform.h"

// Finds and loads the codec library by its preferred or legacy file name (registry folders,
// the common codecs folder, then the bare names) and counts one use of it. Null when none
// loads; then nothing is counted.
platform::Module LoadCodecLibrary(const char16_t* preferredName, const char16_t* legacyName);

// Gives back one use; the last use of a load unloads it. A module no entry holds (null
// included) is ignored.
void ReleaseCodecLibrary(platform::Module module);

// One counted use of a codec library, given back on destruction. A decoder frees its codec
// instance in its destructor body, before this member goes.
class CodecLibraryUse {
public:
    CodecLibraryUse() = default;
    explicit CodecLibraryUse(platform::Module module) : module_(module) {}
    ~CodecLibraryUse() { ReleaseCodecLibrary(module_); }
    CodecLibraryUse(const CodecLibraryUse&) = delete;
    CodecLibraryUse& operator=(const CodecLibraryUse&) = delete;
    CodecLibraryUse(CodecLibraryUse&& other) noexcept : module_(std::exchange(other.module_, nullptr)) {}
    CodecLibraryUse& operator=(CodecLibraryUse&& other) noexcept {
        if (this != &other) {
            ReleaseCodecLibrary(module_);
            module_ = std::exchange(other.module_, nullptr);
        }
        return *this;
    }

    platform::Module get() const { return module_; }
    explicit operator bool() const { return module_ != nullptr; }

private:
    platform::Module module_ = nullptr;
};
