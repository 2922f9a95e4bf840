// SPDX-License-Identifier: LGPL-2.1-or-later
// How a codec library candidate is handed to the Windows loader, worked out apart from the
// loader so that every branch can be tested, including those of loaders older than the test
// machine's.
//
// Where the loader knows the safe search flags (AddDllDirectory exists: Windows 8, or Windows 7
// with KB2533623), a full path loads with its own folder, the application folder and the system
// folders as the places for its imports, and a bare name from the application and system folders.
// Older loaders lack those flags: a full path then loads with the altered search path (its
// imports from its own folder first), and a bare name is made a full path in the application
// folder, then in the system folder. The plain search, which also looks in the current directory
// and on PATH where a planted file could be run, is never used.
#pragma once

#include <cstdint>

constexpr uint32_t kLoadWithAlteredSearchPath = 0x00000008;
constexpr uint32_t kLoadLibrarySearchDllLoadDir = 0x00000100;
constexpr uint32_t kLoadLibrarySearchDefaultDirs = 0x00001000;

enum class LoadFolder {
    AsGiven,            // the candidate text itself
    ApplicationFolder,  // the host's executable's folder followed by the bare name
    SystemFolder,       // the system folder followed by the bare name
};

struct LoadAttempt {
    LoadFolder folder;
    uint32_t flags;  // for LoadLibraryExW
};

// The attempts in order; the first that loads wins.
struct LoadPlan {
    LoadAttempt attempts[2];
    uint32_t count;
};

constexpr LoadPlan PlanLibraryLoad(bool bareName, bool searchFlagsSupported) {
    if (searchFlagsSupported) {
        const uint32_t flags =
            bareName ? kLoadLibrarySearchDefaultDirs : kLoadLibrarySearchDllLoadDir | kLoadLibrarySearchDefaultDirs;
        return {{{LoadFolder::AsGiven, flags}, {LoadFolder::AsGiven, 0}}, 1};
    }
    if (!bareName) return {{{LoadFolder::AsGiven, kLoadWithAlteredSearchPath}, {LoadFolder::AsGiven, 0}}, 1};
    return {{{LoadFolder::ApplicationFolder, kLoadWithAlteredSearchPath},
             {LoadFolder::SystemFolder, kLoadWithAlteredSearchPath}},
            2};
}

// Makes the full path of a bare name in a known folder, in place: `path` (capacity units) holds
// the `reportedLength` units the loader reported for the folder, for the application folder the
// executable's own path (as GetModuleFileNameW gives it: a length of the capacity or more means
// cut short), for the system folder the folder (as GetSystemDirectoryW gives it: a length of the
// capacity or more is the size it would need). The executable's file name is cut off; the system
// folder gets a separator when it has none; then the name follows, terminated. False, and no
// attempt, when the folder was not had, names no folder at all (the name alone would reach the
// plain search) or the whole path would not fit.
bool CompleteKnownFolderPath(LoadFolder folder, uint32_t reportedLength, const char16_t* name, char16_t* path,
                             uint32_t capacity);
