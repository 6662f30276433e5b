#include "cli/CommandLine.h"

#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/UsageError.h"

namespace tessor::cli {

std::optional<int> ParseCommandLine(ArgumentParser& parser, const std::vector<std::string>& args,
                                    const CommandUsage& usage, std::ostream& out, std::ostream& err,
                                    bool errIsTerminal, const std::function<void()>& checkRules) {
  try {
    parser.Parse(args);
    if (parser.Has("help")) {
      out << usage.help;
      return kExitOk;
    }
    if (usage.secondOperand == nullptr) {
      parser.SingleOperand(usage.operand);
    } else {
      parser.TwoOperands(usage.operand, usage.secondOperand);
    }
    if (checkRules) {
      checkRules();
    }
  } catch (const UsageError& error) {
    // Asking for help is answered even on a line that is wrong otherwise: that is often why
    // help is asked for.
    for (const std::string& arg : args) {
      if (arg == "--") {
        break;
      }
      if (arg == "--help" || arg == "-h") {
        out << usage.help;
        return kExitOk;
      }
    }
    return UsageFailure(err, errIsTerminal, usage.name, error.what());
  }
  return std::nullopt;
}

}  // namespace tessor::cli
