#pragma once

#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "cli/ArgumentParser.h"

namespace tessor::cli {

// options with --password-file F and --password-stdin added, which build and verify take alike.
std::vector<OptionSpec> WithPasswordOptions(std::vector<OptionSpec> options);

// Throws UsageError when both are given.
void CheckPasswordOptions(const ArgumentParser& parser);

// What the password options gave.
struct GivenPassword {
  std::optional<std::string> text;  // unset when neither option was given
  bool interrupted = false;         // a stop signal came while it was typed at the terminal
};

// The password the options name: F's bytes without one trailing LF or CR LF, or the first line
// of in. When inIsTerminal, the line is asked for on err and typed without echo; stopSignal ends
// that wait. Throws EFOpenError or EReadError (as ReadPasswordFile, ReadPasswordLine and
// ReadPasswordFromTerminal do).
GivenPassword ReadGivenPassword(const ArgumentParser& parser, std::istream& in, bool inIsTerminal,
                                std::ostream& err, const std::function<int()>& stopSignal);

}  // namespace tessor::cli
