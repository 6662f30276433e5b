#pragma once

#include "cli/Command.h"

namespace tessor::cli {

// tessor-pak list: shows a package's header and one row per record, as text or JSON.
class ListCommand : public Command {
 public:
  // Paths printed on standard output are escaped when outIsTerminal (see EscapeForTerminal).
  explicit ListCommand(bool outIsTerminal = false) : m_outIsTerminal(outIsTerminal) {}

  int Execute(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override;

  static const char* const kHelp;

 private:
  bool m_outIsTerminal;
};

}  // namespace tessor::cli
