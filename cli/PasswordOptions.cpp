#include "cli/PasswordOptions.h"

#include <unistd.h>

#include "cli/PasswordLine.h"
#include "cli/TerminalPassword.h"
#include "cli/UsageError.h"
#include "core/settings/PasswordFile.h"

namespace tessor::cli {

std::vector<OptionSpec> WithPasswordOptions(std::vector<OptionSpec> options) {
  options.push_back({"password-file", 0, true});
  options.push_back({"password-stdin", 0, false});
  return options;
}

void CheckPasswordOptions(const ArgumentParser& parser) {
  if (parser.Has("password-file") && parser.Has("password-stdin")) {
    throw UsageError("give --password-file or --password-stdin, not both");
  }
}

GivenPassword ReadGivenPassword(const ArgumentParser& parser, std::istream& in, bool inIsTerminal,
                                std::ostream& err, const std::function<int()>& stopSignal) {
  GivenPassword given;
  if (parser.Has("password-file")) {
    given.text = ReadPasswordFile(*parser.Value("password-file"));
  } else if (parser.Has("password-stdin") && inIsTerminal) {
    given.text = ReadPasswordFromTerminal(STDIN_FILENO, err, stopSignal);
    given.interrupted = !given.text;
  } else if (parser.Has("password-stdin")) {
    given.text = ReadPasswordLine(in);
  }
  return given;
}

}  // namespace tessor::cli
