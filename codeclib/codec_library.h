// SPDX-License-Identifier: LGPL-2.1-or-later
// Finding, loading and sharing the codec vendor's libraries.
#pragma once

#include "codeclib/platform.h"
#include "common/unique_handle.h"

// Finds and loads the codec library by its preferred or legacy file name (registry folders,
// the common codecs folder, then the bare names) and counts one use of it. Null when none
// loads; then nothing is counted.
platform::Module LoadCodecLibrary(const char16_t* preferredName, const char16_t* legacyName);

// Gives back one use; the last use of a load unloads it. A module no entry holds (null
// included) is ignored.
void ReleaseCodecLibrary(platform::Module module);

// One counted use of a codec library, given back on destruction. A decoder frees its codec
// instance in its destructor body, before this member goes.
struct CodecLibraryUseTraits {
    using Handle = platform::Module;
    static Handle Empty() { return nullptr; }
    static void Close(Handle module) { ReleaseCodecLibrary(module); }
};
using CodecLibraryUse = UniqueHandle<CodecLibraryUseTraits>;
