#include "cli/Diagnostics.h"

#include "core/base/Exception.h"
#include "cli/ExitStatus.h"
#include "core/format/PackageFormatError.h"

namespace tessor::cli {

int UsageFailure(std::ostream& err, const std::string& command, const std::string& message) {
  err << "tessor-pak " << command << ": " << message << "\n"
      << "Try 'tessor-pak " << command << " --help' for more information.\n";
  return kExitFailure;
}

int InputFailure(std::ostream& err, const std::string& command, const std::string& packagePath,
                 const Exception& failure) {
  const bool damaged = dynamic_cast<const EPackageFormatError*>(&failure) != nullptr;
  err << "tessor-pak " << command << ": " << (damaged ? packagePath + ": " : "")
      << failure.Message() << "\n";
  return damaged ? kExitProblems : kExitFailure;
}

}  // namespace tessor::cli
