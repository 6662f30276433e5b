#pragma once

#include <ostream>
#include <string>

namespace tessor {
class Exception;
}

namespace tessor::cli {

// "tessor-pak COMMAND: message" and the hint to --help; returns kExitFailure.
int UsageFailure(std::ostream& err, const std::string& command, const std::string& message);

// "tessor-pak COMMAND: message", with "PACKAGE: " before the message of a package that does not
// follow the format. Returns kExitProblems for such a package (it was read, and it is damaged)
// and kExitFailure for anything that kept the command from reading its input.
int InputFailure(std::ostream& err, const std::string& command, const std::string& packagePath,
                 const Exception& failure);

}  // namespace tessor::cli
