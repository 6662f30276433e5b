#pragma once

#include <stdexcept>
#include <string>

namespace tessor::cli {

// Arguments that do not make a valid command line; the command prints the message with a hint
// to --help and exits with kExitFailure.
class UsageError : public std::runtime_error {
 public:
  explicit UsageError(const std::string& message) : std::runtime_error(message) {}
};

}  // namespace tessor::cli
