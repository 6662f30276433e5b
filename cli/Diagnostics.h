#pragma once

#include <ostream>
#include <string>

namespace tessor {
class Exception;
}

namespace tessor::cli {

// "tessor-pak COMMAND: message" (or "tessor-pak: message" without a command) as one line on
// standard error. A message may name any file or repeat any argument, so when standard error is
// a terminal its control characters are escaped as standard output's are (TextForOutput).
void SayOnError(std::ostream& err, bool errIsTerminal, const std::string& command,
                const std::string& message);

// "tessor-pak COMMAND: message" and the hint to --help; returns kExitFailure.
int UsageFailure(std::ostream& err, bool errIsTerminal, const std::string& command,
                 const std::string& message);

// "tessor-pak COMMAND: message", with "PACKAGE: " before the message of a package that does not
// follow the format, and what the system said after it when the message leaves that out.
// Returns kExitProblems for such a package (it was read, and it is damaged) and kExitFailure for
// anything that kept the command from reading its input.
int InputFailure(std::ostream& err, bool errIsTerminal, const std::string& command,
                 const std::string& packagePath, const Exception& failure);

}  // namespace tessor::cli
