// The tool's commands; each returns the process exit code.
#pragma once

#include <string>
#include <vector>

namespace rmhost {

int ListCommand(const std::vector<std::wstring>& args);
int ProbeCommand(const std::vector<std::wstring>& args);
int DecodeCommand(const std::vector<std::wstring>& args);
void PrintUsage();

}  // namespace rmhost
