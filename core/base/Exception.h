#pragma once

#include <stdexcept>
#include <string>

namespace tessor {

// Root of every failure this system raises. A failure carries the most specific class name
// (the report and the error box show it) and the message text.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}
  virtual const char* ClassName() const noexcept { return "Exception"; }
  std::string Message() const { return what(); }
};

}  // namespace tessor
