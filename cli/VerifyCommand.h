#pragma once

#include "cli/Command.h"

namespace tessor::cli {

// tessor-pak verify: checks every byte of a package against the format, and optionally
// against a password file and the project's files.
class VerifyCommand : public Command {
 public:
  // Paths printed on standard output are escaped when outIsTerminal (see EscapeForTerminal).
  explicit VerifyCommand(bool outIsTerminal = false) : m_outIsTerminal(outIsTerminal) {}

  int Execute(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override;

  static const char* const kHelp;

 private:
  bool m_outIsTerminal;
};

}  // namespace tessor::cli
