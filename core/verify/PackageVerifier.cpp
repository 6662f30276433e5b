/*
 * Opens a package, checks its header against the password and the project's lines, then inflates
 * the records one by one, comparing each with its project file where there is one. Findings go
 * through one list that reports them at once and also stores them in the outcome. Format errors
 * become problems and the check goes on with the next record, except when the package cannot be
 * opened at all, which ends it. Other exceptions are not turned into problems here.
 */
#include "core/verify/PackageVerifier.h"

#include <utility>

#include "core/base/Md5.h"
#include "core/base/OutOfMemoryBoundary.h"
#include "core/format/PackageFormat.h"
#include "core/format/PackageFormatError.h"
#include "core/format/PackageReader.h"
#include "core/source/SourceFile.h"
#include "core/verify/FileComparer.h"

namespace tessor {
namespace {

// Collects the problems of one check and hands each on as it comes.
class ProblemList {
 public:
  ProblemList(Verification& verification, const PackageVerifier::ProblemSink& sink)
      : m_verification(verification), m_sink(sink) {}

  // The sink is called first, because the problem is moved into the list afterwards.
  void Add(VerificationProblem problem) {
    if (m_sink) {
      m_sink(problem);
    }
    m_verification.problems.push_back(std::move(problem));
  }
  void Add(const PackageProblem& problem, std::optional<std::size_t> record = std::nullopt) {
    Add(VerificationProblem{problem.offset, record, problem.message});
  }

 private:
  Verification& m_verification;
  const PackageVerifier::ProblemSink& m_sink;
};

// No value means there is no project to compare with; an empty list means a project none of whose
// lines names an existing file, and is still compared.
std::optional<std::vector<std::string>> ExistingFiles(
    const std::optional<std::vector<std::string>>& lines) {
  if (!lines) {
    return std::nullopt;
  }
  std::vector<std::string> existing;
  for (const std::string& line : *lines) {
    if (NamesSomethingButAFolder(line)) {
      existing.push_back(line);
    }
  }
  return existing;
}

}  // namespace

PackageVerifier::PackageVerifier(std::optional<std::string> password,
                                 std::optional<std::vector<std::string>> projectLines)
    : m_password(std::move(password)), m_projectLines(std::move(projectLines)) {}

Verification PackageVerifier::Verify(const ByteSource& package, const ProblemSink& onProblem,
                                     const std::function<bool(std::size_t)>& beforeRecord) const {
  return WithOutOfMemoryAsFailure([&] {
    Verification verification;
    ProblemList problems(verification, onProblem);
    // Held in an optional so that the reader can be built inside the try block and still be used
    // after it.
    std::optional<PackageReader> opened;
    try {
      opened.emplace(package);
    } catch (const EPackageFormatError& failure) {
      verification.notAPackage = true;
      problems.Add(VerificationProblem{failure.Offset(), std::nullopt, failure.Detail()});
      return verification;
    }
    const PackageReader& reader = *opened;
    const std::vector<RecordLocation>& records = reader.Records();
    verification.recordCount = records.size();
    verification.passwordChecked = m_password.has_value();
    verification.projectCompared = m_projectLines.has_value();

    for (const PackageProblem& problem : reader.HeaderProblems()) {
      problems.Add(problem);
    }
    if (m_password && Md5Of(*m_password) != reader.Header().digest) {
      problems.Add(PackageProblem{package::kDigestOffset,
                                  "the password digest is not the MD5 of the password file"});
    }
    // Taken now rather than at build time: the check answers whether the package still holds
    // what a build of the project would pack today.
    const std::optional<std::vector<std::string>> existing = ExistingFiles(m_projectLines);
    // The item count is held against all lines, the record count only against those that exist: a
    // project of 5 lines with 2 files missing expects an item count of 5 and 3 records.
    if (existing) {
      const std::int32_t itemCount = reader.Header().itemCount;
      // Widened to a signed type so that a negative item count from the header stays negative and
      // is reported as different, instead of turning into a large unsigned number.
      if (static_cast<long long>(m_projectLines->size()) != itemCount) {
        problems.Add(PackageProblem{reader.Header().length - 4,
                                    "item count " + std::to_string(itemCount) +
                                        ", the project has " +
                                        std::to_string(m_projectLines->size()) + " lines"});
      }
      if (existing->size() != records.size()) {
        problems.Add(VerificationProblem{
            std::nullopt, std::nullopt,
            "the package holds " + std::to_string(records.size()) + " records, the project has " +
                std::to_string(existing->size()) + " files that exist now"});
      }
    }
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (beforeRecord && beforeRecord(i)) {
        // Returning here also leaves out the walk problem below, so a stopped outcome says nothing
        // about what follows the records checked.
        verification.stopped = true;
        return verification;
      }
      std::optional<FileComparer> comparer;
      // Records beyond the project's files get no comparer but are still inflated, so their damage
      // is found too.
      if (existing && i < existing->size()) {
        comparer.emplace((*existing)[i]);
      }
      try {
        // Inflating is the check itself; without a comparer the bytes are simply dropped.
        reader.InflateRecord(i, [&](const std::uint8_t* bytes, std::size_t count) {
          if (comparer) {
            comparer->Feed(bytes, count);
          }
        });
      } catch (const EPackageFormatError& failure) {
        problems.Add(VerificationProblem{failure.Offset(), i, failure.Detail()});
        // Skips Finish, since a record cut short by damage would otherwise also be reported as
        // shorter than its file.
        continue;
      }
      if (comparer) {
        if (const std::optional<std::string> difference = comparer->Finish()) {
          problems.Add(VerificationProblem{records[i].offset, i,
                                           "record " + std::to_string(i) + ": " + *difference});
        }
      }
    }
    // The walk stops at the record it cannot follow, the one after the last it could.
    if (reader.WalkProblem()) {
      problems.Add(*reader.WalkProblem(), records.size());
    }
    return verification;
  });
}

}  // namespace tessor
