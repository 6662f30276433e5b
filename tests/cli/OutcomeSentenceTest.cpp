// The one sentence a build that did not fully succeed says on standard error.
#include "cli/OutcomeSentence.h"

#include <gtest/gtest.h>

#include <string>

namespace tessor::cli {
namespace {

using Kind = BuildOutcome::Kind;

// Builds an outcome from the fields that most cases vary. The defaults describe a run that has no
// failure text, names no file and wrote no package. Whatever has no parameter here, such as
// previousPackageChanged, keeps the value BuildOutcome starts with.
BuildOutcome Outcome(Kind kind, std::int32_t missing, std::string message = "",
                     std::string failedFile = "", bool written = false) {
  BuildOutcome outcome;
  outcome.kind = kind;
  outcome.missingItems = missing;
  outcome.failureMessage = std::move(message);
  outcome.failedFile = std::move(failedFile);
  outcome.packageWritten = written;
  return outcome;
}

TEST(OutcomeSentenceTest, SaysWhatHappenedToThePackage) {
  // The number of items is kept beside the outcome because OutcomeSentence takes it as a separate
  // argument; it is the 20 in "3 of 20 files missing".
  struct Case {
    const char* name;
    BuildOutcome outcome;
    std::int32_t items;
    std::string sentence;
  };
  // An empty sentence is expected for full success and for an interruption. A failed file is put
  // before the message unless the message already names it: "Stream read error" with /w/./a/../b
  // becomes "/w/b: Stream read error", but the /dev/zero message stays as it is. Missing files are
  // mentioned only where the package was written, so the failed read with one missing item says
  // nothing of the count.
  const Case cases[] = {
      {"Complete", Outcome(Kind::kCompleted, 0, "", "", true), 20, ""},
      {"Missing", Outcome(Kind::kCompleted, 3, "", "", true), 20,
       "3 of 20 files missing; package written"},
      {"OneOfOneMissing", Outcome(Kind::kCompleted, 1, "", "", true), 1,
       "1 of 1 file missing; package written"},
      {"EmptyList", Outcome(Kind::kNotStarted, 0), 0,
       "the project lists no files; nothing written"},
      {"FailureNamingItsFile",
       Outcome(Kind::kFailed, 0, "Cannot create file \"/w/assets\". Is a directory"), 2,
       "failed: Cannot create file \"/w/assets\". Is a directory; nothing written"},
      {"ReadFailureGetsItsFile", Outcome(Kind::kFailed, 1, "Stream read error", "/w/big.bin"), 3,
       "failed: /w/big.bin: Stream read error; nothing written"},
      {"RelativeFileMadeFull", Outcome(Kind::kFailed, 0, "Stream read error", "/w/./a/../b"), 3,
       "failed: /w/b: Stream read error; nothing written"},
      {"FileNotRepeated",
       Outcome(Kind::kFailed, 0, "Cannot open file \"/dev/zero\". Not a regular file", "/dev/zero"),
       1, "failed: Cannot open file \"/dev/zero\". Not a regular file; nothing written"},
      {"PreviousPackageWrittenInPlace",
       [] {
         BuildOutcome outcome = Outcome(Kind::kFailed, 0, "Stream read error", "/w/big.bin");
         // This flag alone changes the ending from "nothing written" to the part-written warning;
         // the other fields match an ordinary read failure.
         outcome.previousPackageChanged = true;
         return outcome;
       }(),
       3, "failed: /w/big.bin: Stream read error; the previous package is left part-written"},
      {"AutosaveAfterThePackage",
       Outcome(Kind::kFailed, 0, "Cannot create file \"/d/p.tpk\". Is a directory", "", true), 2,
       "package written; then failed: Cannot create file \"/d/p.tpk\". Is a directory"},
      {"AutosaveAfterMissingFiles", Outcome(Kind::kFailed, 2, "Stream write error", "", true), 5,
       "2 of 5 files missing; package written; then failed: Stream write error"},
      {"Interrupted", Outcome(Kind::kInterrupted, 1), 5, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OutcomeSentence(c.outcome, c.items), c.sentence);
  }
}

}  // namespace
}  // namespace tessor::cli
