#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <string>

#include "cli/Command.h"
#include "cli/Terminals.h"
#include "core/packaging/UnusableEntries.h"
#include "project/policy/ProgramPolicy.h"

namespace tessor::cli {

class ArgumentParser;

// tessor-pak build: runs the package builder over a project file with the options of the
// command line and prints the build report.
class BuildCommand : public Command {
 public:
  // in is where --password-stdin and a project given as "-" read; when terminals.in, the
  // password is asked for on the terminal at standard input instead. --autosave writes into
  // policy's data folder; without options, a build has policy's workers, record cache folder
  // and default password. The progress line is drawn on err only when terminals.err, fitted to
  // terminals.errColumns. stopSignal tells which stop signal arrived (0: none); unset, it is
  // StopSignalWatcher::Received. The report's lines are escaped when terminals.out (see
  // EscapeForTerminal).
  // sourceDateEpoch gives that variable's value (null when unset); unset, it is read from the
  // environment.
  BuildCommand(std::istream& in, ProgramPolicy policy, Terminals terminals,
               std::function<int()> stopSignal = {},
               std::function<const char*()> sourceDateEpoch = {});

  int Execute(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override;

  static const char* const kHelp;

 private:
  // Names each entry that --strict found unusable, with its row, then the count; returns the
  // exit status.
  int SayRefused(const std::vector<UnusableEntry>& refused, std::int32_t itemCount,
                 std::ostream& err) const;

  std::istream& m_in;
  ProgramPolicy m_policy;
  Terminals m_terminals;
  std::function<int()> m_stopSignal;
  std::function<const char*()> m_sourceDateEpoch;
};

}  // namespace tessor::cli
