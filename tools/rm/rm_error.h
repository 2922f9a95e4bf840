// SPDX-License-Identifier: LGPL-2.1-or-later
// The one failure a RealMedia file can give the reader: what kind of fault it is, and a message
// naming what is wrong and where.
#pragma once

#include <stdexcept>
#include <string>

namespace rm {

enum class RmFault {
    NotRealMedia,  // the file does not start as a RealMedia file
    Truncated,     // the file ends inside a structure that was announced
    Corrupted,     // a structure contradicts itself or its neighbours
    Unreadable,    // the system could not open or read the file
};

class RmError : public std::runtime_error {
public:
    RmError(RmFault fault, const std::string& message) : std::runtime_error(message), fault_(fault) {}
    RmFault Fault() const { return fault_; }

private:
    RmFault fault_;
};

}  // namespace rm
