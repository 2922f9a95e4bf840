// SPDX-License-Identifier: LGPL-2.1-or-later
// Standard input as the reader's input. The reader goes back and forth in a file (its headers,
// then its packets, and again after damage), which a pipe cannot do: the bytes are read to their
// end into a temporary file first, which the system removes when the run ends, however it ends.
#pragma once

#include <filesystem>
#include <memory>

#include "tools/rm/byte_source.h"

namespace rmhost {

// True for the name that means standard input.
bool IsStandardInput(const std::filesystem::path& path);

// Throws HostError with the system's reason when standard input cannot be read or spooled.
std::unique_ptr<rm::ByteSource> SpoolStandardInput();

}  // namespace rmhost
