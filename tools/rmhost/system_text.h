// SPDX-License-Identifier: LGPL-2.1-or-later
// The system's own text for an error number, as the user should read it.
#pragma once

#include <windows.h>

#include <string>

namespace rmhost {

// "The system cannot find the file specified. (error 2)"; the number alone when the system
// has no text for it.
std::string SystemText(DWORD error);

}  // namespace rmhost
