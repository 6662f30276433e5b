// extract's choice of entries (--index), its one-entry output (-o -) and its names from a
// project (--project), through the real binary.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/ProgramRun.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor::testing {
namespace {

// Builds packages with the real binary, extracts from them, and compares exit status, the text on
// both output streams and the files left on disk. ProjectText produces the project a build reads,
// one path per line ending in CR LF, and a path's position in that list becomes its entry number,
// counted from 0. TreeOf flattens a folder into a sorted list, so one comparison catches missing,
// extra and wrong files alike. The selection tests share a five-entry package that the fixture
// builds anew for each test, while the naming test lays out its own folders.
std::string ProjectText(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) {
    text += path + "\r\n";
  }
  return text;
}

// Every file below folder, as "path=content" (or "path->target" for a symlink), sorted.
std::vector<std::string> TreeOf(const std::string& folder) {
  std::vector<std::string> files;
  // The iterator lists a symlink to a folder but by default does not descend into it, so files
  // reached only through a link don't appear under the link's name. Plain folders add nothing to
  // the result.
  for (auto it = std::filesystem::recursive_directory_iterator(folder);
       it != std::filesystem::recursive_directory_iterator(); ++it) {
    const std::string relative = it->path().lexically_relative(folder).string();
    // Must come before the regular-file test, which follows links and would report a link to a
    // file as that file's content.
    if (it->is_symlink()) {
      files.push_back(relative + "->" + std::filesystem::read_symlink(it->path()).string());
    } else if (it->is_regular_file()) {
      files.push_back(relative + "=" + ReadFileBytes(it->path().string()));
    }
  }
  // Directory iteration has no specified order; callers compare against lists in sorted order.
  std::sort(files.begin(), files.end());
  return files;
}

// Entry i holds the text "entry i", so the content found in an output file tells which entry was
// really extracted.
class ExtractSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    std::vector<std::string> lines;
    for (int i = 0; i < 5; ++i) {
      const std::string name = folder / ("e" + std::to_string(i));
      WriteFileBytes(name, "entry " + std::to_string(i));
      lines.push_back(name);
    }
    WriteFileBytes(folder / "list.tpk", ProjectText(lines));
    // A fatal failure here keeps the test body from running, so no test goes on without a package.
    ASSERT_EQ(RunTessorPak({"build", folder / "list.tpk", "-o", Package()}).status, 0);
  }

  std::string Package() const { return folder / "p.tedf"; }

  TemporaryFolder folder;
};

TEST_F(ExtractSelection, IndexChoosesEntriesAndRefusesWhatIsNotThere) {
  // Output names are the entry number padded to five digits, so "0,2-3" gives 00000.bin, 00002.bin
  // and 00003.bin. An index that is partly good still writes nothing: in "2,5" entry 2 exists, yet
  // no file is expected. The err text is matched as a substring, and an empty one matches any
  // output.
  const struct {
    const char* name;
    std::string index;
    int status;
    std::vector<std::string> files;
    std::string err;
  } cases[] = {
      {"One", "1", 0, {"00001.bin=entry 1"}, ""},
      {"RangeAndList",
       "0,2-3",
       0,
       {"00000.bin=entry 0", "00002.bin=entry 2", "00003.bin=entry 3"},
       ""},
      {"OverlapsOnce", "3-4,4,3", 0, {"00003.bin=entry 3", "00004.bin=entry 4"}, ""},
      {"PastTheEnd", "2,5", 2, {}, "tessor-pak extract: no entry 5: the package holds 5 entries\n"},
      {"Backwards", "3-1", 2, {}, "the range 3-1 runs backwards"},
      {"NotANumber", "x", 2, {}, "'x' is not an entry number"},
      {"EmptyPart", "1,,2", 2, {}, "'' is not an entry number"},
      {"Negative", "-1", 2, {}, "'' is not an entry number"},
      {"TooLarge", "99999999999999999999999", 2, {}, "is not an entry number"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A folder per case, so files from one case can't count towards the next.
    const std::string out = folder / (std::string("out-") + c.name);
    const ProgramResult run = RunTessorPak({"extract", Package(), "-d", out, "--index", c.index});
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    // On refusal the folder may be absent or empty; both compare equal to an empty list.
    EXPECT_EQ(PathExists(out) ? TreeOf(out) : std::vector<std::string>{}, c.files);
  }
}

TEST_F(ExtractSelection, OneEntryToStandardOutputButNeverToATerminal) {
  const ProgramResult piped = RunTessorPak({"extract", Package(), "--index", "3", "-o", "-"});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, "entry 3");
  EXPECT_EQ(piped.err, "");

  // The entry's text must not reach the terminal at all, and the reason goes to standard error.
  const ProgramResult shown =
      RunTessorPakOnTerminal({"extract", Package(), "--index", "3", "-o", "-"});
  EXPECT_EQ(shown.status, 2);
  EXPECT_EQ(shown.out.find("entry 3"), std::string::npos) << shown.out;
  EXPECT_NE(shown.err.find("standard output is a terminal"), std::string::npos) << shown.err;

  const struct {
    const char* name;
    std::vector<std::string> args;
    std::string err;
  } wrong[] = {
      {"NoIndex", {"-o", "-"}, "-o - writes one entry: name it with --index N"},
      {"ARange", {"-o", "-", "--index", "1-2"}, "-o - writes one entry"},
      {"AList", {"-o", "-", "--index", "1,2"}, "-o - writes one entry"},
      {"AFile", {"-o", folder / "x", "--index", "1"}, "-o takes only '-'"},
      {"WithAFolder", {"-o", "-", "--index", "1", "-d", folder / "d"}, "cannot go together"},
      {"WithNames", {"-o", "-", "--index", "1", "--project", folder / "list.tpk"}, "do not apply"},
  };
  for (const auto& c : wrong) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> args = {"extract", Package()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramResult run = RunTessorPak(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    // x and d are the targets named by the AFile and WithAFolder rows; a refused command must not
    // have created either.
    EXPECT_FALSE(PathExists(folder / "x"));
    EXPECT_FALSE(PathExists(folder / "d"));
  }
}

// A project in t/ whose lines try every way out of the output folder. Each stays inside: the
// safe ones by their names, the others by number with the reason on standard error.
TEST(ExtractByProjectNames, NoNameLeavesTheOutputFolder) {
  TemporaryFolder folder;
  std::filesystem::create_directories(folder / "t/sub");
  std::filesystem::create_directories(folder / "elsewhere");
  std::filesystem::create_directories(folder / "out");
  WriteFileBytes(folder / "t/a.txt", "a");
  WriteFileBytes(folder / "t/sub/b.txt", "b");
  WriteFileBytes(folder / "outside.txt", "outside");
  WriteFileBytes(folder / "t/caf\xe9.txt", "latin-1 name");
  // The same name that entry 2 gets when it falls back to its number, which makes the last line of
  // the project collide with it.
  WriteFileBytes(folder / "t/00002.bin", "named like a number");
  std::filesystem::create_directories(folder / "t/linked");
  WriteFileBytes(folder / "t/linked/c.txt", "c");
  // In the output folder, a symlink where a listed folder would go.
  ASSERT_EQ(::symlink((folder / "elsewhere").c_str(), (folder / "out/linked").c_str()), 0);
  // A row's position is its entry number, so inserting a row shifts the numbered names after it.
  // Row 7 spells sub/b.txt as an absolute path: it lies inside t/, but row 1 already took that
  // name, so it becomes 00007.bin.
  const struct {
    std::string line;
    std::string written;  // where the entry must land below out/
    std::string err;      // what standard error says about it ("" for nothing)
  } lines[] = {
      {"a.txt", "a.txt=a", ""},
      {"./sub//b.txt", "sub/b.txt=b", ""},
      {"../outside.txt", "00002.bin=outside", "climbs out of the folder with '..'"},
      {folder / "outside.txt", "00003.bin=outside", "lies outside the project's folder"},
      {"caf\xe9.txt", "00004.bin=latin-1 name", "not valid UTF-8"},
      {"linked/c.txt", "00005.bin=c", "Not a directory"},
      {"a.txt", "00006.bin=a", "listed twice"},
      {folder / "t/sub/b.txt", "00007.bin=b", "listed twice"},
      {"00002.bin", "00008.bin=named like a number", "is also another entry's name"},
  };
  std::vector<std::string> entries;
  // The planted symlink must survive extraction, still pointing to the same place.
  std::vector<std::string> expected = {"linked->" + folder / "elsewhere"};
  for (const auto& line : lines) {
    entries.push_back(line.line);
    expected.push_back(line.written);
  }
  std::sort(expected.begin(), expected.end());
  // The project sits in t/, so its relative lines are resolved from there and "../outside.txt"
  // reaches the file beside t/.
  WriteFileBytes(folder / "t/game.tpk", ProjectText(entries));
  ASSERT_EQ(RunTessorPak({"build", folder / "t/game.tpk", "-o", folder / "p.tedf"}).status, 0);

  const ProgramResult run = RunTessorPak(
      {"extract", folder / "p.tedf", "-d", folder / "out", "--project", folder / "t/game.tpk"});
  // Falling back to a number is not a failure: the status stays 0.
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(TreeOf(folder / "out"), expected);
  // Had linked/c.txt been written through the symlink, c.txt would turn up here.
  EXPECT_EQ(TreeOf(folder / "elsewhere"), std::vector<std::string>{});
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    if (!lines[i].err.empty()) {
      EXPECT_NE(run.err.find("tessor-pak extract: entry " + std::to_string(i) + ": "),
                std::string::npos)
          << run.err;
      EXPECT_NE(run.err.find(lines[i].err), std::string::npos) << run.err;
    }
  }

  // A project that does not match the package names nothing and writes nothing.
  WriteFileBytes(folder / "t/other.tpk", ProjectText({"a.txt"}));
  const ProgramResult unmatched = RunTessorPak(
      {"extract", folder / "p.tedf", "-d", folder / "out2", "--project", folder / "t/other.tpk"});
  EXPECT_EQ(unmatched.status, 2);
  EXPECT_NE(unmatched.err.find("cannot name the entries: the package counts 9 items, the "
                               "project has 1 lines"),
            std::string::npos)
      << unmatched.err;
  EXPECT_FALSE(PathExists(folder / "out2"));
}

}  // namespace
}  // namespace tessor::testing
