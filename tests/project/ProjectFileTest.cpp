/*
 * Saves and loads project files on a real disk, checking exact bytes, error messages and what a
 * failure leaves behind. Most failure tests follow one pattern: put known bytes in place, provoke
 * the error, then compare both the bytes and the names in the folder with what was there before.
 * Tables of cases drive the open, write and line break failures. The rest arrange conditions that
 * need the system's help, such as a lock held by a reader, a limit on file size in a child
 * process, or a working folder that has to be put back.
 */
#include "project/ProjectFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "core/io/SafeFileWriter.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor {
namespace {

using testing::PathExists;
using testing::ReadFileBytes;
using testing::TemporaryFolder;
using testing::WriteFileBytes;

// What a failed save has to leave in place, byte for byte.
const std::string kPreviousBytes = "previous\r\nproject\r\n";

TEST(ProjectFileTest, SaveThenLoadGivesThePathsBack) {
  TemporaryFolder folder;
  // Entries are bytes, not text to be tidied: tabs at the ends, an empty entry and bytes that are
  // not UTF-8 must come back unchanged.
  const std::vector<std::string> paths = {
      "/srv/with space/a.bin", "\tleading tab",          "trailing tab\t", "",
      "/данные/файл.txt",      "\xC3\x28\xFF not utf-8", "C:\\a.txt"};
  const std::string target = folder / "list.tpk";
  WriteProjectFile(target, paths);
  EXPECT_EQ(ReadProjectFile(target), paths);
}

TEST(ProjectFileTest, WritesExactBytesAndReplacesPreviousFile) {
  TemporaryFolder folder;
  const std::string target = folder / "list.tpk";
  // Longer than the new text, so a save that wrote over the old bytes without cutting the file
  // would leave a visible tail.
  WriteFileBytes(target, kPreviousBytes + "a much longer previous text than the new one\r\n");

  WriteProjectFile(target, {"C:\\a.txt", "D:\\b c\\d.bin"});
  EXPECT_EQ(ReadFileBytes(target), "C:\\a.txt\r\nD:\\b c\\d.bin\r\n");

  // No entries means an empty file; a lone line break would load back as one empty entry.
  WriteProjectFile(target, {});
  EXPECT_EQ(ReadFileBytes(target), "");
  // The folder holds nothing but the target, so a save leaves no helper file behind.
  EXPECT_EQ(testing::SortedNamesIn(folder.Path()), std::vector<std::string>{"list.tpk"});
}

TEST(ProjectFileTest, TargetWithoutExtensionIsUsedAsGiven) {
  TemporaryFolder folder;
  WriteProjectFile(folder / "plain", {"x"});
  EXPECT_EQ(testing::SortedNamesIn(folder.Path()), std::vector<std::string>{"plain"});
}

TEST(ProjectFileTest, ReadsFileWrittenByHand) {
  TemporaryFolder folder;
  // Holds CR, LF and CR LF once each, then a last line with no ending: four entries.
  WriteFileBytes(folder / "hand.tpk", "a\rb\nc\r\nd");
  EXPECT_EQ(ReadProjectFile(folder / "hand.tpk"), (std::vector<std::string>{"a", "b", "c", "d"}));
  WriteFileBytes(folder / "empty.tpk", "");
  EXPECT_TRUE(ReadProjectFile(folder / "empty.tpk").empty());
}

// A save that fails must keep the file that was there, byte for byte, and leave no stray file.
struct SaveFailureCase {
  const char* name;
  // Prepares the folder and returns the target to save to.
  std::function<std::string(const TemporaryFolder&)> prepare;
  // The name the thrown error gives for itself, which tells a failure to open from a failure to
  // write.
  std::string className;
  // The expected message, given the target's full path.
  std::function<std::string(const std::string&)> message;
};

// GoogleTest finds PrintTo by the argument's type and uses it to show the case by name; the struct
// would otherwise be printed as raw bytes.
void PrintTo(const SaveFailureCase& row, std::ostream* out) {
  *out << row.name;
}

class ProjectFileSaveFailureTest : public ::testing::TestWithParam<SaveFailureCase> {};

TEST_P(ProjectFileSaveFailureTest, ErrorNamesTheFileAndKeepsWhatWasThere) {
  TemporaryFolder folder;
  WriteFileBytes(folder / "keep.tpk", kPreviousBytes);
  const std::string target = GetParam().prepare(folder);
  // Taken after prepare, which may itself add to the folder, as the case with a folder as target
  // does.
  const std::vector<std::string> before = testing::SortedNamesIn(folder.Path());

  try {
    WriteProjectFile(target, {"/new/a", "/new/b"});
    // FAIL records the failure and returns from the test, so the checks after the catch run only
    // when an error was thrown.
    FAIL() << "no error";
  } catch (const Exception& error) {
    EXPECT_EQ(error.ClassName(), GetParam().className);
    EXPECT_EQ(error.Message(), GetParam().message(target));
  }
  EXPECT_EQ(testing::SortedNamesIn(folder.Path()), before);
  // No case saves to this file; it is a neighbour that a failed save must not disturb.
  EXPECT_EQ(ReadFileBytes(folder / "keep.tpk"), kPreviousBytes);
}

std::string CreateMessage(const std::string& path, const std::string& systemText) {
  return "Cannot create file \"" + path + "\". " + systemText;
}

// The first two cases fail when the target is opened, so they raise EFCreateError with the path
// and the system's reason. On Linux /dev/full opens normally and refuses the writes for lack of
// room, so that case raises EWriteError, whose message names no file.
INSTANTIATE_TEST_SUITE_P(
    Failures, ProjectFileSaveFailureTest,
    ::testing::Values(
        SaveFailureCase{"MissingFolder",
                        [](const TemporaryFolder& f) { return f / "missing/list.tpk"; },
                        "EFCreateError",
                        [](const std::string& target) {
                          return CreateMessage(target, "No such file or directory");
                        }},
        SaveFailureCase{
            "FolderAsTarget",
            [](const TemporaryFolder& f) {
              std::filesystem::create_directory(f / "sub.tpk");
              return f / "sub.tpk";
            },
            "EFCreateError",
            [](const std::string& target) { return CreateMessage(target, "Is a directory"); }},
        SaveFailureCase{"DeviceWithNoRoom", [](const TemporaryFolder&) { return "/dev/full"; },
                        "EWriteError",
                        [](const std::string&) { return std::string("Stream write error"); }}),
    [](const ::testing::TestParamInfo<SaveFailureCase>& info) {
      // Becomes part of the test's name, where GoogleTest takes only letters, digits and
      // underscores; case names must therefore have no spaces.
      return std::string(info.param.name);
    });

// A path holding CR or LF would be written without complaint and load back as more entries
// than were saved, so the save is refused with the entry named, and the old file stays.
struct LineBreakCase {
  const char* name;
  std::vector<std::string> paths;
  // The reason after the file's name; empty when the list saves.
  std::string reason;
};

void PrintTo(const LineBreakCase& row, std::ostream* out) {
  *out << row.name;
}

class ProjectFileLineBreakTest : public ::testing::TestWithParam<LineBreakCase> {};

// Handles both kinds of case: a list that must save and load back the same, and one that must be
// refused with the old bytes still in the file.
TEST_P(ProjectFileLineBreakTest, SaveRefusedBeforeTheFileIsTouched) {
  TemporaryFolder folder;
  const std::string target = folder / "list.tpk";
  WriteFileBytes(target, kPreviousBytes);
  const LineBreakCase& row = GetParam();

  // An empty reason marks a list that saves, so the checks for a refusal below do not apply.
  if (row.reason.empty()) {
    WriteProjectFile(target, row.paths);
    EXPECT_EQ(ReadProjectFile(target), row.paths);
    return;
  }
  try {
    WriteProjectFile(target, row.paths);
    FAIL() << "no error";
  } catch (const Exception& error) {
    // ClassName gives a C string; EXPECT_STREQ compares the letters where EXPECT_EQ would compare
    // two pointers.
    EXPECT_STREQ(error.ClassName(), "EFCreateError");
    EXPECT_EQ(error.Message(), CreateMessage(target, row.reason));
  }
  EXPECT_EQ(ReadFileBytes(target), kPreviousBytes);
  EXPECT_EQ(testing::SortedNamesIn(folder.Path()), std::vector<std::string>{"list.tpk"});
}

// Entries are counted from 1 and the path is shown with its breaks spelt out. For {"/a", "/b",
// "/c\r\nd\ne", "/f"} the message names entry 3 and shows the CR and both LFs as \r and \n, so the
// message itself stays on one line.
INSTANTIATE_TEST_SUITE_P(
    Paths, ProjectFileLineBreakTest,
    ::testing::Values(
        LineBreakCase{"CrAlone",
                      {"/src/ok", "/src/a\rb"},
                      "Entry 2 has a line break in its path, which a project file cannot hold: "
                      "\"/src/a\\rb\""},
        LineBreakCase{"LfAlone",
                      {"/src/a\nb", "/src/ok"},
                      "Entry 1 has a line break in its path, which a project file cannot hold: "
                      "\"/src/a\\nb\""},
        LineBreakCase{"CrLfInsideAName",
                      {"/a", "/b", "/c\r\nd\ne", "/f"},
                      "Entry 3 has a line break in its path, which a project file cannot hold: "
                      "\"/c\\r\\nd\\ne\""},
        // Only the first is named; a backslash is doubled so "\n" in a name is not read as LF.
        LineBreakCase{"FirstOfSeveralNamedWithBackslashesShown",
                      {"", "C:\\new\\dir\r", "/x\n"},
                      "Entry 2 has a line break in its path, which a project file cannot hold: "
                      "\"C:\\\\new\\\\dir\\r\""},
        LineBreakCase{"CleanListStillSaves", {"/a b", "C:\\new", "\t", "", "\xFF\x01"}, ""}),
    [](const ::testing::TestParamInfo<LineBreakCase>& info) {
      return std::string(info.param.name);
    });

// Puts the working folder back however the test ends.
class WorkingFolder {
 public:
  // The previous folder is read in the initializer, before the body changes it. If the change
  // throws, the destructor does not run, and there is nothing to put back.
  explicit WorkingFolder(const std::string& folder) : m_previous(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  // A copy would put the folder back a second time when it is destroyed, perhaps while the first
  // is still in use.
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;
  ~WorkingFolder() { std::filesystem::current_path(m_previous); }

 private:
  std::filesystem::path m_previous;
};

TEST(ProjectFileTest, RelativeTargetIsNamedByItsFullPathInTheError) {
  TemporaryFolder folder;
  // Declared after the temporary folder and so destroyed before it: the process leaves the folder
  // before the folder's own clean-up.
  WorkingFolder inside(folder.Path());
  try {
    // The ".." is worked out on the text alone, since "missing" does not exist: the message must
    // say missing/list.tpk once, below the working folder.
    WriteProjectFile("missing/../missing/list.tpk", {"a"});
    FAIL() << "no error";
  } catch (const EFCreateError& error) {
    // Built from the working folder as the system reports it, which can be spelt differently from
    // folder.Path() when a symbolic link lies on the way.
    const std::string full = std::filesystem::current_path().string() + "/missing/list.tpk";
    EXPECT_EQ(error.Message(), CreateMessage(full, "No such file or directory"));
  }
}

TEST(ProjectFileTest, SaveRefusedWhileAnotherReaderHoldsTheFile) {
  TemporaryFolder folder;
  const std::string target = folder / "list.tpk";
  WriteFileBytes(target, kPreviousBytes);
  const int reader = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  // A flock lock belongs to the opened file and not to the process, so the save below, which opens
  // the file anew, meets this lock just as it would meet another program's.
  ASSERT_EQ(::flock(reader, LOCK_SH), 0);
  EXPECT_THROW(WriteProjectFile(target, {"x"}), EFCreateError);
  ::close(reader);
  EXPECT_EQ(ReadFileBytes(target), kPreviousBytes);
}

// A disk that fills part-way: a child process whose file size limit is below the new text, so
// the write comes back short. SIGXFSZ is ignored so the write fails instead of killing it.
TEST(ProjectFileTest, ShortWriteKeepsPreviousFileUnchanged) {
  TemporaryFolder folder;
  const std::string target = folder / "list.tpk";
  WriteFileBytes(target, kPreviousBytes);
  // Each line takes 40 bytes and a CR LF, so the text is 50 * 42 = 2,100 bytes, far above the
  // child's limit of 100, while the 19 previous bytes lie below it.
  const std::vector<std::string> longer(50, std::string(40, 'x'));

  int channel[2];
  ASSERT_EQ(::pipe(channel), 0);
  // The limit is set in a child because it holds for a whole process, and a lowered hard limit
  // cannot normally be raised again; the test program has to go on writing files.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(channel[0]);
    // Must come before the save: the signal's default action ends the process, and no outcome
    // would reach the parent.
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    std::string outcome = "no error";
    try {
      WriteProjectFile(target, longer);
    } catch (const Exception& error) {
      // The child cannot report through GoogleTest, whose results live in the parent's memory, so
      // it sends the error as text for the parent to compare.
      outcome = std::string(error.ClassName()) + ": " + error.Message();
    }
    // The file size limit does not apply to pipes, so the report gets through. The child then
    // leaves with _exit, which runs no destructors; otherwise it would clean up the temporary
    // folder the parent still has to look into.
    const ssize_t ignored = ::write(channel[1], outcome.data(), outcome.size());
    static_cast<void>(ignored);
    ::_exit(0);
  }
  ::close(channel[1]);
  std::string outcome;
  char buffer[256];
  // Reading ends when no write end of the pipe is open any more. That is why the parent closes its
  // own copy first; with it open, this loop would wait forever after the child is gone.
  for (ssize_t got; (got = ::read(channel[0], buffer, sizeof buffer)) > 0;) {
    outcome.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(channel[0]);
  int status = 0;
  // Waits for the child and collects its status; a child that died from a signal fails the next
  // check even if it had sent its text.
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

  EXPECT_EQ(outcome, "EWriteError: Stream write error");
  EXPECT_EQ(ReadFileBytes(target), kPreviousBytes);
  EXPECT_EQ(testing::SortedNamesIn(folder.Path()), std::vector<std::string>{"list.tpk"});
}

struct LoadFailureCase {
  const char* name;
  // Arranges the folder and returns the path to load, which the error message must repeat in full.
  std::function<std::string(const TemporaryFolder&)> prepare;
  std::string systemText;
};

void PrintTo(const LoadFailureCase& row, std::ostream* out) {
  *out << row.name;
}

class ProjectFileLoadFailureTest : public ::testing::TestWithParam<LoadFailureCase> {};

TEST_P(ProjectFileLoadFailureTest, OpenErrorNamesTheFullPath) {
  TemporaryFolder folder;
  const std::string source = GetParam().prepare(folder);
  try {
    ReadProjectFile(source);
    FAIL() << "no error";
  } catch (const EFOpenError& error) {
    EXPECT_EQ(error.Message(), "Cannot open file \"" + source + "\". " + GetParam().systemText);
  }
}

// A folder can be opened for reading on Linux, where the failure would come later, at the first
// read. The second case demands that it is already refused as an open error.
INSTANTIATE_TEST_SUITE_P(
    Failures, ProjectFileLoadFailureTest,
    ::testing::Values(LoadFailureCase{"Missing",
                                      [](const TemporaryFolder& f) { return f / "none.tpk"; },
                                      "No such file or directory"},
                      LoadFailureCase{"Folder",
                                      [](const TemporaryFolder& f) {
                                        std::filesystem::create_directory(f / "sub.tpk");
                                        return f / "sub.tpk";
                                      },
                                      "Is a directory"}),
    [](const ::testing::TestParamInfo<LoadFailureCase>& info) {
      return std::string(info.param.name);
    });

TEST(ProjectFileTest, LoadRefusedWhileTheFileIsBeingSaved) {
  TemporaryFolder folder;
  const std::string target = folder / "list.tpk";
  WriteFileBytes(target, kPreviousBytes);
  // The writer stays alive until the test ends, so the load below meets a save that has begun and
  // not finished. It must be refused rather than give half a list.
  SafeFileWriter saving(target);
  EXPECT_THROW(ReadProjectFile(target), EFOpenError);
}

// A project piped in reads as the same text in a file does, however it is cut into reads.
TEST(ProjectFileTest, AStreamReadsAsTheFileDoes) {
  TemporaryFolder folder;
  std::string text;
  // Long enough to be cut into many reads, with every third line ending in LF and the others in CR
  // LF, so a cut may fall inside a pair.
  for (int i = 0; i < 20000; ++i) {
    text += "assets/file-" + std::to_string(i) + (i % 3 == 0 ? "\n" : "\r\n");
  }
  WriteFileBytes(folder / "list.tpk", text);
  std::istringstream piped(text);
  const std::vector<std::string> lines = ReadProjectStream(piped);
  EXPECT_EQ(lines.size(), 20000u);
  EXPECT_EQ(lines, ReadProjectFile(folder / "list.tpk"));
  // A stream with nothing in it is an empty project and not an error.
  std::istringstream empty;
  EXPECT_EQ(ReadProjectStream(empty), std::vector<std::string>{});

  std::istringstream broken("a\r\n");
  // Sets by hand the state a failed read leaves. It must be told apart from the end of the text,
  // or a broken pipe would pass for a shorter project.
  broken.setstate(std::ios::badbit);
  EXPECT_THROW(ReadProjectStream(broken), EReadError);
}

}  // namespace
}  // namespace tessor
