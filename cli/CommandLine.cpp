#include "cli/CommandLine.h"

#include "cli/Diagnostics.h"
#include "cli/ExitStatus.h"
#include "cli/UsageError.h"

namespace tessor::cli {

std::optional<int> ParseCommandLine(ArgumentParser& parser, const std::vector<std::string>& args,
                                    const CommandUsage& usage, std::ostream& out, std::ostream& err,
                                    const std::function<void()>& checkRules) {
  try {
    parser.Parse(args);
    if (parser.Has("help")) {
      out << usage.help;
      return kExitOk;
    }
    parser.SingleOperand(usage.operand);
    if (checkRules) {
      checkRules();
    }
  } catch (const UsageError& error) {
    return UsageFailure(err, usage.name, error.what());
  }
  return std::nullopt;
}

}  // namespace tessor::cli
