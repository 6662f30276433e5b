#pragma once

#include "cli/Command.h"

namespace tessor::cli {

// tessor-pak extract: writes each record, inflated, to DIR/00000.bin, DIR/00001.bin, ...
class ExtractCommand : public Command {
 public:
  // Paths printed on standard output are escaped when outIsTerminal (see EscapeForTerminal).
  explicit ExtractCommand(bool outIsTerminal = false) : m_outIsTerminal(outIsTerminal) {}

  int Execute(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override;

  static const char* const kHelp;

 private:
  bool m_outIsTerminal;
};

// "00000.bin" for 0: five digits at least, so names sort in record order for the usual sizes.
std::string ExtractedName(std::size_t index);

}  // namespace tessor::cli
