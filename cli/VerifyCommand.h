#pragma once

#include <functional>
#include <istream>

#include "cli/Command.h"
#include "cli/Terminals.h"

namespace tessor::cli {

// tessor-pak verify: checks every byte of a package against the format, and optionally
// against a password (from a file or standard input) and the project's files.
class VerifyCommand : public Command {
 public:
  // Paths printed on standard output are escaped when terminals.out (see EscapeForTerminal);
  // --password-stdin reads in, asking for the password when terminals.in. stopSignal tells which
  // stop signal arrived (0: none); unset, it is StopSignalWatcher::Received.
  VerifyCommand(std::istream& in, Terminals terminals, std::function<int()> stopSignal = {});

  int Execute(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override;

  static const char* const kHelp;

 private:
  std::istream& m_in;
  Terminals m_terminals;
  std::function<int()> m_stopSignal;
};

}  // namespace tessor::cli
