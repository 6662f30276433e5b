#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/io/ByteSource.h"
#include "core/verify/Verification.h"

namespace tessor {

// Checks every byte of a package: the header's fields, each record's zlib stream and sizes, the
// end of the file; optionally the password digest and the records against a project's files.
// Problems are data, so the command line prints them and the window can list them.
class PackageVerifier {
 public:
  using ProblemSink = std::function<void(const VerificationProblem&)>;

  // password: when set, the stored digest must be its MD5. projectLines: when set, the item
  // count must equal their number, and the records must equal, in order and byte for byte, the
  // lines that name an existing file at the time of the check (the ones a build would pack).
  PackageVerifier(std::optional<std::string> password,
                  std::optional<std::vector<std::string>> projectLines);

  // onProblem, when given, gets each problem as soon as it is found, so a long check of a large
  // package can show them as it goes. A listed file that cannot be read shows as a difference,
  // not a failure. Throws EReadError when the package itself cannot be read (a damaged package
  // is a problem, not a failure), EOutOfMemory.
  // beforeRecord, when given, is asked with each record's index before it is read; once it
  // returns true no further record is read and the outcome says it was stopped.
  Verification Verify(const ByteSource& package, const ProblemSink& onProblem = {},
                      const std::function<bool(std::size_t)>& beforeRecord = {}) const;

 private:
  std::optional<std::string> m_password;
  std::optional<std::vector<std::string>> m_projectLines;
};

}  // namespace tessor
