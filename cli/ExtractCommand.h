#pragma once

#include <functional>

#include "cli/Command.h"
#include "cli/Terminals.h"

namespace tessor::cli {

// tessor-pak extract: writes each record, inflated, to DIR/00000.bin, DIR/00001.bin, ...
class ExtractCommand : public Command {
 public:
  // stopSignal tells which stop signal arrived (0: none); unset, it is StopSignalWatcher::Received.
  // Paths printed on standard output are escaped when terminals.out, those on standard error when
  // terminals.err (see EscapeForTerminal).
  explicit ExtractCommand(std::function<int()> stopSignal = {}, Terminals terminals = {});

  int Execute(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override;

  static const char* const kHelp;

 private:
  Terminals m_terminals;
  std::function<int()> m_stopSignal;
};

// "00000.bin" for 0: five digits at least, so names sort in record order for the usual sizes.
std::string ExtractedName(std::size_t index);

}  // namespace tessor::cli
