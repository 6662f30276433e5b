#include "cli/OutcomeSentence.h"

#include "core/base/AbsolutePath.h"
#include "core/base/FailureDescription.h"

namespace tessor::cli {
namespace {

std::string MissingFiles(std::int32_t missing, std::int32_t itemCount) {
  return std::to_string(missing) + " of " + std::to_string(itemCount) +
         (itemCount == 1 ? " file" : " files") + " missing";
}

// "/w/p.tedf: Stream write error: No space left on device": the file and the system's words,
// each unless the message says it already.
std::string FailureWithItsFile(const BuildOutcome& outcome) {
  const std::string told = MessageWithSystemText(outcome.failureMessage, outcome.failureCause);
  if (outcome.failedFile.empty()) {
    return told;
  }
  const std::string file = LexicallyAbsolutePath(outcome.failedFile);
  if (outcome.failureMessage.find(file) != std::string::npos) {
    return told;
  }
  return file + ": " + told;
}

}  // namespace

std::string OutcomeSentence(const BuildOutcome& outcome, std::int32_t itemCount) {
  switch (outcome.kind) {
    case BuildOutcome::Kind::kNotStarted:
      return "the project lists no files; nothing written";
    case BuildOutcome::Kind::kCompleted:
      return outcome.missingItems == 0
                 ? std::string()
                 : MissingFiles(outcome.missingItems, itemCount) + "; package written";
    case BuildOutcome::Kind::kFailed:
      if (!outcome.packageWritten) {
        // Written in place, the previous package was already being replaced.
        return "failed: " + FailureWithItsFile(outcome) +
               (outcome.previousPackageChanged ? "; the previous package is left part-written"
                                               : "; nothing written");
      }
      // Only what follows the package (the autosave) fails once it is in place.
      return (outcome.missingItems == 0 ? std::string()
                                        : MissingFiles(outcome.missingItems, itemCount) + "; ") +
             "package written; then failed: " + FailureWithItsFile(outcome);
    case BuildOutcome::Kind::kCancelled:
    case BuildOutcome::Kind::kInterrupted:
      break;
  }
  return {};
}

}  // namespace tessor::cli
