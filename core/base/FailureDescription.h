#pragma once

#include <exception>
#include <string>

namespace tessor {

// What the user is told of a failure: the catalogue's class name and message.
struct FailureDescription {
  std::string className;
  std::string message;
};

// Our exceptions as they are; a standard memory failure as EOutOfMemory "Out of memory"; any
// other standard exception as "Exception" with its text, so no failure ends in silence.
FailureDescription DescribeFailure(const std::exception_ptr& error);

}  // namespace tessor
