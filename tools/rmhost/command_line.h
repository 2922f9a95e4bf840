// SPDX-License-Identifier: LGPL-2.1-or-later
// The tool's command line: the usage texts, help and version, and the reading of option values.
// A usage error names the argument at fault in one line and points to the command's help.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

namespace rmhost {

class UsageError : public std::runtime_error {
public:
    explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

// The usage of every command, or of one ("list", "probe", "decode"); false for no such command.
void PrintUsage(std::FILE* out);
bool PrintCommandUsage(const std::wstring& command, std::FILE* out);

bool IsHelpOption(const std::wstring& arg);

// The value of the option at args[i], moving i onto it; throws UsageError when there is none (the
// end of the line, or another option in its place; "-" alone is a value).
const std::wstring& OptionValue(const std::vector<std::wstring>& args, size_t& i);
// A whole number from 0 up to `highest`, for the option named; throws UsageError otherwise.
uint32_t NumberValue(const std::wstring& option, const std::wstring& text, uint32_t highest);
// Throws UsageError for an argument no option or operand of the command takes.
[[noreturn]] void UnknownArgument(const std::wstring& arg);

}  // namespace rmhost
