// SPDX-License-Identifier: LGPL-2.1-or-later
// Temporary outputs (OUT.<process>.part) that runs killed before their end left behind: those of
// processes that no longer run are removed when another run writes the same output.
#pragma once

#include <windows.h>

#include <filesystem>

namespace rmhost {

// True while a process of this id runs (or cannot be asked: then it may, and its file stays).
bool ProcessRunning(DWORD id);

// Removes target's temporary files of processes that no longer run; the number removed.
unsigned RemoveStaleParts(const std::filesystem::path& target);

}  // namespace rmhost
