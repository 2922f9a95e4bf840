// SPDX-License-Identifier: LGPL-2.1-or-later
// A failure the tool reports to the user as one line and a non-zero exit.
#pragma once

#include <stdexcept>
#include <string>

namespace rmhost {

class HostError : public std::runtime_error {
public:
    explicit HostError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace rmhost
