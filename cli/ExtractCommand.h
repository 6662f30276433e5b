#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "cli/Command.h"
#include "cli/Terminals.h"
#include "core/format/PackageReader.h"

namespace tessor::cli {

// tessor-pak extract: writes each record, inflated, to DIR/00000.bin, DIR/00001.bin, ..., or
// below DIR by the project's names, or one record to standard output.
class ExtractCommand : public Command {
 public:
  // stopSignal tells which stop signal arrived (0: none); unset, it is StopSignalWatcher::Received.
  // Paths printed on standard output are escaped when terminals.out, those on standard error when
  // terminals.err (see EscapeForTerminal).
  explicit ExtractCommand(std::function<int()> stopSignal = {}, Terminals terminals = {});

  int Execute(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) override;

  static const char* const kHelp;

 private:
  // For each selected entry, its project line's components below the folder, or none for one
  // that is written by number (its line refused as a name, said on err). Throws UsageError when
  // the project does not match the package.
  std::vector<std::vector<std::string>> NamedTargets(const PackageReader& reader,
                                                     const std::string& project,
                                                     const std::vector<std::size_t>& selected,
                                                     const std::string& folder,
                                                     std::ostream& err) const;
  int WriteToStandardOutput(const PackageReader& reader, std::size_t index,
                            std::ostream& out) const;

  Terminals m_terminals;
  std::function<int()> m_stopSignal;
};

}  // namespace tessor::cli
