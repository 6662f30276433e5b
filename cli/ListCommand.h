#pragma once

#include "cli/Command.h"
#include "cli/Terminals.h"

namespace tessor::cli {

// tessor-pak list: shows a package's header and one row per record, as text or JSON.
class ListCommand : public Command {
 public:
  // Paths printed on standard output are escaped when terminals.out, those on standard error when
  // terminals.err (see EscapeForTerminal).
  explicit ListCommand(Terminals terminals = {}) : m_terminals(std::move(terminals)) {}

  int Execute(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override;

  static const char* const kHelp;

 private:
  Terminals m_terminals;
};

}  // namespace tessor::cli
