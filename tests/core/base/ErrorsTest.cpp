/*
 * Pins what the error types report and how failures are put into words. The failure types are
 * thrown and caught through their base types, to check both the name they carry and which handlers
 * they reach. The file errors are built from a path and an errno value, and their text must hold
 * the resolved path and the trimmed system text. The last test joins a description's parts into
 * one sentence. The expected words are exact, so a change of wording or punctuation shows up here.
 */
#include "core/base/Errors.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>

#include "core/base/AbsolutePath.h"
#include "core/base/FailureDescription.h"

namespace tessor {
namespace {

// A function that throws, not a stored exception: a throw expression copies the static type of its
// operand, so a table of Exception objects would lose the derived types under test.
struct NameCase {
  const char* expected;
  std::function<void()> raise;
};

TEST(Errors, EachFailureReportsItsMostSpecificName) {
  const NameCase cases[] = {
      {"EFCreateError", [] { throw EFCreateError("m"); }},
      {"EFOpenError", [] { throw EFOpenError("m"); }},
      {"EWriteError", [] { throw EWriteError("m"); }},
      {"EReadError", [] { throw EReadError("m"); }},
      {"EStreamError", [] { throw EStreamError("m"); }},
      {"EOutOfMemory", [] { throw EOutOfMemory("m"); }},
      {"EOutOfResources", [] { throw EOutOfResources("m"); }},
      {"EStringListError", [] { throw EStringListError("m"); }},
      {"EListError", [] { throw EListError("m"); }},
  };
  for (const NameCase& nameCase : cases) {
    SCOPED_TRACE(nameCase.expected);
    try {
      nameCase.raise();
      // Reached only if raise returned normally; the macro records the failure without throwing,
      // so the loop goes on to the next name.
      ADD_FAILURE() << "nothing thrown";
    } catch (const Exception& failure) {
      // Caught through the root: the name must still be the thrower's own.
      EXPECT_STREQ(failure.ClassName(), nameCase.expected);
      EXPECT_EQ(failure.Message(), "m");
    }
  }
}

// EXPECT_THROW also accepts types derived from the one named, so these lines check that a handler
// for the base type catches the narrower failure.
TEST(Errors, FileFailuresAreStreamFailures) {
  EXPECT_THROW(throw EFCreateError("m"), EStreamError);
  EXPECT_THROW(throw EWriteError("m"), EStreamError);
  EXPECT_THROW(throw EOutOfResources("m"), EOutOfMemory);
}

TEST(Errors, FileMessagesNameTheResolvedFullPathAndTheSystemText) {
  // Read at run time, since a relative path is resolved against whatever folder the test is
  // started in. The folder "out" need not exist: ".." cancels it in the text alone.
  const std::string cwd = std::filesystem::current_path().string();
  EXPECT_EQ(CannotCreateFile("out/../pkg.tedf", ENOENT).Message(),
            "Cannot create file \"" + cwd + "/pkg.tedf\". No such file or directory");
  EXPECT_EQ(CannotOpenFile("/a/./b/../c.bin", EACCES).Message(),
            "Cannot open file \"/a/c.bin\". Permission denied");
}

// A final ".." or "." would leave a separator behind in plain lexical normalisation
// ("/tmp/p1/sub/.." gives "/tmp/p1/"), and that one must go. A separator the caller wrote stays,
// as in the last row, and the root keeps its only one.
TEST(Errors, FullPathsOfFoldersNamedByDotsHaveNoFinalSeparator) {
  const std::string cwd = std::filesystem::current_path().string();
  const struct {
    const char* given;
    std::string full;
  } cases[] = {
      {"/tmp/p1/sub/..", "/tmp/p1"},
      {"/tmp/p1/.", "/tmp/p1"},
      {"/tmp/..", "/"},
      {".", cwd},
      {"sub/..", cwd},
      {"/tmp/p1/", "/tmp/p1/"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(LexicallyAbsolutePath(c.given), c.full) << c.given;
  }
}

// An errno of 0 adds no system text, yet the full stop and the blank after the quote remain.
TEST(Errors, WithoutSystemTextTheMessageEndsAfterTheQuote) {
  EXPECT_EQ(CannotCreateFile("/x", 0).Message(), "Cannot create file \"/x\". ");
}

// Trimming works from the end and takes the kinds in any mixture: "Odd. . \t" loses tab, blank,
// stop, blank, stop. It halts at the first other character, so inner stops survive, and a text of
// nothing else becomes empty.
TEST(Errors, SystemTextLosesTrailingBlanksControlsAndFullStops) {
  EXPECT_EQ(TrimSystemErrorText("Access is denied.\r\n"), "Access is denied");
  EXPECT_EQ(TrimSystemErrorText("Odd. . \t"), "Odd");
  EXPECT_EQ(TrimSystemErrorText("Keeps.inner dots"), "Keeps.inner dots");
  EXPECT_EQ(TrimSystemErrorText(" ..\n"), "");
}

TEST(Errors, ListIndexMessage) {
  EXPECT_EQ(ListIndexOutOfBoundsMessage(3), "List index out of bounds (3)");
  EXPECT_EQ(ListIndexOutOfBoundsMessage(-1), "List index out of bounds (-1)");
}

// A failure told in words says each of file, message and the system's words once: a message
// that already names the file or already holds the system's text (as "Cannot create file" does)
// is not made to say it twice.
TEST(Errors, AFailureInWordsSaysFileMessageAndCauseOnce) {
  // Each description gives the class name, the message, the system's text and the file, in that
  // order. An empty part drops out together with its ": ", and the class name appears in none of
  // the expected words.
  const struct {
    const char* name;
    FailureDescription failure;
    std::string words;
  } cases[] = {
      {"WriteWithCause",
       {"EWriteError", kStreamWriteMessage, "No space left on device", "/w/p.tedf"},
       "/w/p.tedf: Stream write error: No space left on device"},
      {"EndedEarly", {"EReadError", kStreamReadMessage, "", "/w/a"}, "/w/a: Stream read error"},
      {"NoFile",
       {"EWriteError", kStreamWriteMessage, "Input/output error", ""},
       "Stream write error: Input/output error"},
      {"MessageSaysBoth",
       {"EFCreateError", "Cannot create file \"/w/a\". Is a directory", "Is a directory", "/w/a"},
       "Cannot create file \"/w/a\". Is a directory"},
      {"NeitherKnown", {"EOutOfMemory", kOutOfMemoryMessage, "", ""}, "Out of memory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(FailureInWords(c.failure), c.words);
  }
}

}  // namespace
}  // namespace tessor
