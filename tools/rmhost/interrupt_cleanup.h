// SPDX-License-Identifier: LGPL-2.1-or-later
// Temporary files the run removes when the console interrupts it (Ctrl-C, Ctrl-Break, the console
// window closed, log-off or shutdown): an interrupted run leaves none of its own behind.
#pragma once

#include <string>

namespace rmhost {

// Adds a file to remove on an interruption; the console handler is installed with the first.
void RemoveOnInterrupt(const std::wstring& path);
// The file is no longer the run's to remove (put in place, or removed already).
void KeepOnInterrupt(const std::wstring& path);
// What the handler does: removes every file still listed. A file open with FILE_SHARE_DELETE
// goes when its last handle closes, as the process ends.
void RemoveInterruptedFiles();

// Renames a listed file over `target` so that an interruption either removes the file before
// or finds it no longer listed. False with the thread's last error set when it fails
// (ERROR_OPERATION_ABORTED: an interruption removed it first).
bool MoveIntoPlace(const std::wstring& path, const std::wstring& target);

}  // namespace rmhost
