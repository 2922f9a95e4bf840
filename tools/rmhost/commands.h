// SPDX-License-Identifier: LGPL-2.1-or-later
// The tool's commands; each returns the process exit code, and throws UsageError for an
// argument it does not take.
#pragma once

#include <string>
#include <vector>

namespace rmhost {

int ListCommand(const std::vector<std::wstring>& args);
int ProbeCommand(const std::vector<std::wstring>& args);
int DecodeCommand(const std::vector<std::wstring>& args);

}  // namespace rmhost
