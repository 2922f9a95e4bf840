// SPDX-License-Identifier: LGPL-2.1-or-later
// The simulated platform of the Linux sanitizer and fuzz builds, set up by tests: codec libraries
// are in-process tables of exports registered under a file path, the registry's
// HKEY_CLASSES_ROOT is a map held in memory, and the Windows directory is a text the test
// chooses. It is a test double: only the Linux test and fuzz programs link it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "codeclib/platform.h"

namespace platform {
namespace simulation {

struct Export {
    const char* name;  // the export name, a static text
    void* function;
};

// Where bare names are found, as the Windows loader looks in the application's folder first
// and the system folder next. Both end in a backslash.
const std::u16string& ApplicationFolder();
const std::u16string& SystemFolder();

// Registers a library file at a full path (case-insensitive like Windows file names, '/' and
// '\' alike). Registering a path again replaces its exports; a loaded library keeps its handle.
void RegisterLibrary(const std::u16string& path, const std::vector<Export>& exports);
// Registers a library file whose exports come from a resolver (for instance a stand-in shared
// object opened in-process): resolver(context, name) gives the export or null.
using ExportResolver = void* (*)(void* context, const char* name);
void RegisterLibrary(const std::u16string& path, ExportResolver resolver, void* context);
// Registers a library in the application folder; returns its full path.
std::u16string RegisterApplicationLibrary(const std::u16string& fileName, const std::vector<Export>& exports);
// Removes a file; a loaded library stays usable until its last unload.
void UnregisterLibrary(const std::u16string& path);

// The loader's count for the registered file at this path or with this bare name (0 when
// not loaded). A handle that LoadLibrary* gave is loaded while this is above 0.
int32_t LoadCount(const std::u16string& nameOrPath);
// The loaded module of this path or bare name, or null; adds no load.
Module LoadedModule(const std::u16string& nameOrPath);
// LoadLibraryW: a bare name from a loaded module of that name, the application folder, the
// system folder, then the current directory; a path as it stands.
Module LoadWithPlainSearch(const char16_t* name);
// The sum of every library's load count.
int32_t TotalLoadCount();

// HKEY_CLASSES_ROOT: sets a key's default value with any type and raw bytes, or removes the
// key (its values go with it).
void SetDefaultValue(const std::u16string& keyPath, uint32_t type, const void* data, uint32_t byteSize);
void RemoveKey(const std::u16string& keyPath);
// Creates a key without a default value.
void CreateKey(const std::u16string& keyPath);

// The current directory (ending in a backslash, empty for none). Only the plain loader's search
// (LoadWithPlainSearch, like LoadLibraryW) looks there; the codec search never does.
void SetCurrentDirectory(const std::u16string& folder);
std::u16string CurrentDirectory();

// The Windows directory that WindowsDirectory gives; an empty text makes the query fail.
void SetWindowsDirectory(const std::u16string& directory);

// Forgets every registered file, every key and the Windows directory set by a test. Libraries
// still loaded then are reported by the result (their count summed), and forgotten too.
int32_t Reset();

}  // namespace simulation
}  // namespace platform
