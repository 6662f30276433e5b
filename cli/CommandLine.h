#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/ArgumentParser.h"

namespace tessor::cli {

// What every command says about its own command line.
struct CommandUsage {
  const char* name;     // "list"
  const char* help;     // printed for --help
  const char* operand;  // the one operand it takes: "package file"
  // For a command that takes two operands, what the second is; operand is then the first.
  const char* secondOperand = nullptr;
};

// Parses a command's arguments, including -h/--help (which the parser must know as "help") and
// its single operand (or its two); checkRules adds the command's own rules and throws UsageError.
// Help is printed whenever -h or --help is among the options, even beside a mistake. Returns the
// exit status when the command must stop here (help printed, or a usage error reported), nullopt
// when it should run. A usage error is escaped on err when errIsTerminal (see SayOnError).
std::optional<int> ParseCommandLine(ArgumentParser& parser, const std::vector<std::string>& args,
                                    const CommandUsage& usage, std::ostream& out, std::ostream& err,
                                    bool errIsTerminal,
                                    const std::function<void()>& checkRules = {});

}  // namespace tessor::cli
