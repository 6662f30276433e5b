/*
 * Formats the error lines of the commands and picks the exit status that goes with them.
 * UsageFailure and InputFailure both print their message through SayOnError, so the prefix and the
 * escaping are decided in one place.
 */
#include "cli/Diagnostics.h"

#include "cli/ExitStatus.h"
#include "cli/TerminalText.h"
#include "core/base/Errors.h"
#include "core/base/Exception.h"
#include "core/base/FailureDescription.h"
#include "core/format/PackageFormatError.h"

namespace tessor::cli {

void SayOnError(std::ostream& err, bool errIsTerminal, const std::string& command,
                const std::string& message) {
  err << "tessor-pak" << (command.empty() ? "" : " " + command) << ": "
      << TextForOutput(message, errIsTerminal) << "\n";
}

int UsageFailure(std::ostream& err, bool errIsTerminal, const std::string& command,
                 const std::string& message) {
  SayOnError(err, errIsTerminal, command, message);
  err << "Try 'tessor-pak " << command << " --help' for more information.\n";
  return kExitFailure;
}

int InputFailure(std::ostream& err, bool errIsTerminal, const std::string& command,
                 const std::string& packagePath, const Exception& failure) {
  // The pointer form of dynamic_cast gives null for another type of failure instead of throwing.
  const bool damaged = dynamic_cast<const EPackageFormatError*>(&failure) != nullptr;
  const std::string told =
      MessageWithSystemText(failure.Message(), SystemErrorText(failure.ErrorNumber()));
  // The path joins the message before SayOnError, so it is escaped along with it.
  SayOnError(err, errIsTerminal, command, (damaged ? packagePath + ": " : "") + told);
  return damaged ? kExitProblems : kExitFailure;
}

}  // namespace tessor::cli
