#pragma once

#include "cli/Command.h"

namespace tessor::cli {

// tessor-pak verify: checks every byte of a package against the format, and optionally
// against a password file and the project's files.
class VerifyCommand : public Command {
 public:
  int Execute(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override;

  static const char* const kHelp;
};

}  // namespace tessor::cli
