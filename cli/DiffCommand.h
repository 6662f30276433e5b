#pragma once

#include <functional>

#include "cli/Command.h"
#include "cli/Terminals.h"

namespace tessor::cli {

// tessor-pak diff: compares two packages entry by entry, by their inflated content, and says
// what changed, what was added or removed, and which runs of entries only moved.
class DiffCommand : public Command {
 public:
  // Paths printed on standard output are escaped when terminals.out, those on standard error when
  // terminals.err (see EscapeForTerminal).
  // stopSignal tells which stop signal arrived (0: none); unset, it is StopSignalWatcher::Received.
  explicit DiffCommand(Terminals terminals = {}, std::function<int()> stopSignal = {});

  int Execute(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override;

  static const char* const kHelp;

 private:
  Terminals m_terminals;
  std::function<int()> m_stopSignal;
};

}  // namespace tessor::cli
