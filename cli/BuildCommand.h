#pragma once

#include <functional>
#include <istream>

#include "cli/Command.h"
#include "project/DataFolder.h"

namespace tessor::cli {

// tessor-pak build: runs the package builder over a project file with the options of the
// command line and prints the build report.
class BuildCommand : public Command {
 public:
  // in is where --password-stdin reads; --autosave writes into dataFolder. The progress bar is
  // drawn on err only when errIsTerminal. stopSignal tells which stop signal arrived (0: none);
  // unset, it is StopSignals::Received. The report's lines are escaped when outIsTerminal (see
  // EscapeForTerminal).
  BuildCommand(std::istream& in, DataFolder dataFolder, bool errIsTerminal,
               std::function<int()> stopSignal = {}, bool outIsTerminal = false);

  int Execute(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override;

  static const char* const kHelp;

 private:
  std::istream& m_in;
  DataFolder m_dataFolder;
  bool m_errIsTerminal;
  bool m_outIsTerminal;
  std::function<int()> m_stopSignal;
};

}  // namespace tessor::cli
