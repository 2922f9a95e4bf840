// SPDX-License-Identifier: LGPL-2.1-or-later
// The folder text an audio codec library is handed: RAOpenCodec2's folder argument, and the
// access path "DT_Codecs=<folder>" of RASetDLLAccessPath. It is the library's own file name up to
// and including its last backslash, as narrow text in the ANSI code page. Where that code page
// cannot hold the folder's name (a Cyrillic folder on a Western system), the folder's short
// form is taken, so that the library can still open files of its own there.
#pragma once

#include <cstddef>
#include <cstdint>

#include "codeclib/platform.h"

// Module file names of up to 259 characters, and the terminator.
constexpr uint32_t kCodecFolderCapacity = 260;
constexpr char kAccessPathPrefix[] = "DT_Codecs=";
constexpr size_t kAccessPathPrefixLength = sizeof(kAccessPathPrefix) - 1;
constexpr size_t kAccessPathCapacity = kAccessPathPrefixLength + kCodecFolderCapacity;

// The folder of a module file name of `length` characters as the loader reports it. Empty when
// the name did not fit in the 260-character buffer (a cut name would give some other folder) or
// holds no backslash.
void CodecFolderFromModuleName(const char* name, uint32_t length, char (&folder)[kCodecFolderCapacity]);

// The folder text for a loaded codec library (see platform::ModuleFileNameAnsi).
void CodecFolderOf(platform::Module module, char (&folder)[kCodecFolderCapacity]);

// "DT_Codecs=" followed by the folder text.
void AccessPathFor(const char* folder, char (&accessPath)[kAccessPathCapacity]);
