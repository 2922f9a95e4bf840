// SPDX-License-Identifier: LGPL-2.1-or-later
// Which file a name stands for, whatever its spelling: the volume serial number and the file
// index the system gives the file itself. Two names with the same identity are the same file.
#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <optional>

namespace rmhost {

struct FileIdentity {
    DWORD volume = 0;
    uint64_t index = 0;
    bool operator==(const FileIdentity& other) const { return volume == other.volume && index == other.index; }
};

// The identity of an existing file; nullopt (with the thread's last error set) when it cannot be
// opened.
std::optional<FileIdentity> IdentityOf(const std::filesystem::path& path);

// Checks a file the tool is to read: throws HostError with the system's reason when it cannot
// be opened, or when it is a folder. Returns its identity.
FileIdentity CheckInputFile(const std::filesystem::path& path);

// True when two names stand for one file: both exist and have one identity, or neither exists
// yet and they name one folder (by its identity) and one name (letters of either case, as
// Windows names match).
bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b);

// Throws HostError when `output` names the file `input` is (an output that does not exist yet
// cannot be it).
void RefuseOverwritingInput(const FileIdentity& input, const std::filesystem::path& inputName,
                            const std::filesystem::path& output, const char* option);

}  // namespace rmhost
