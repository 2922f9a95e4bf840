// The one failure a RealMedia file can give the reader: a message naming what is wrong and where.
#pragma once

#include <stdexcept>
#include <string>

namespace rm {

class RmError : public std::runtime_error {
public:
    explicit RmError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace rm
