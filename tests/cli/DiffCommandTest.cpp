// tessor-pak diff through the real binary: two builds of a growing tree, compared.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <signal.h>

#include <sstream>

#include "cli/DiffCommand.h"
#include "cli/DiffReport.h"
#include "cli/ListCommand.h"
#include "core/base/Hex.h"
#include "tests/cli/ProgramRun.h"
#include "tests/core/DigestOf.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor::testing {
namespace {

// Builds an old and a new package in a temporary folder, then checks the exit status and output of
// diff, and of list --hash, against them. The fixture's SetUp does the building, so each TEST_F
// body starts with both packages on disk and may delete or damage files freely. The stop-signal
// test calls the command classes directly and the digit-grouping test needs no files; the others
// run the program as a process and look at its captured output. Expected hashes are computed from
// the source text through DigestOf and HexOfDigest, so none is written out by hand.
std::string HexOfDigest(const Sha256Digest& digest) {
  return HexOf(std::string_view(reinterpret_cast<const char*>(digest.data()), digest.size()));
}

// Joins the paths in the order given, with CR LF after each, the last included. The order matters
// to the callers, because a line's place in the project decides the entry's place in the package.
std::string ProjectText(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) {
    text += path + "\r\n";
  }
  return text;
}

// A tree of 40 assets listed by relative entries, built once; then asset 7 changes and asset 16
// is deleted, and it is built again: every entry after 16 moves up by one.
class DiffCommand : public ::testing::Test {
 protected:
  // Both packages come from one project file; only the sources change between the builds. A failed
  // ASSERT in here makes GoogleTest skip the test body, so no test compares packages that were not
  // made.
  void SetUp() override {
    std::filesystem::create_directories(folder / "t/assets");
    std::vector<std::string> entries;
    for (int i = 0; i < 40; ++i) {
      // The entry does not mention t/, the folder that holds both the project file and assets/.
      // The build finds the files only if it resolves entries from the project's folder.
      const std::string entry = "assets/a" + std::to_string(i) + ".dat";
      WriteFileBytes(folder / ("t/" + entry), "asset number " + std::to_string(i) + "\n");
      entries.push_back(entry);
    }
    WriteFileBytes(Project(), ProjectText(entries));
    ASSERT_EQ(RunTessorPak({"build", Project(), "-o", Old(), "--quiet"}).status, 0);
    // Asset 7 grows from 15 bytes to 27 and lies before the deleted asset 16, so its index is 7 in
    // both packages. That keeps the change apart from the move.
    WriteFileBytes(folder / "t/assets/a7.dat", "asset number 7, now longer\n");
    ::unlink((folder / "t/assets/a16.dat").c_str());
    const ProgramResult rebuilt = RunTessorPak({"build", Project(), "-o", New(), "--quiet"});
    ASSERT_EQ(rebuilt.status, 1) << rebuilt.err;  // one file missing
  }

  std::string Project() const { return folder / "t/game.tpk"; }
  std::string Old() const { return folder / "old.tedf"; }
  std::string New() const { return folder / "new.tedf"; }

  TemporaryFolder folder;
};

TEST_F(DiffCommand, NamesTheChangeAndTheShiftAndNothingElse) {
  const ProgramResult run = RunTessorPak({"diff", Old(), New()});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(run.err, "");
  // Old entries 0 to 15 keep their index and 17 to 39, 23 of them, move. Without the changed entry
  // 7 that leaves 15 + 23 = 38 the same. The whole output is compared, so one extra line fails the
  // test.
  EXPECT_EQ(run.out, "old: " + Old() + " (40 entries)\n" + "new: " + New() +
                         " (39 entries)\n"
                         "entry 7 changed: 15 bytes -> 27 bytes\n"
                         "entry 16 removed (16 bytes)\n"
                         "entries 17 to 39 moved up by one: entry 16 was removed\n"
                         "differ: 38 same (23 moved, 0 in other bytes), 1 changed, 1 removed, "
                         "0 added\n");
}

// With the project, the new side's entries are named by their lines, counting the missing
// file as the build did.
TEST_F(DiffCommand, NamesEntriesByTheProjectsExistingFiles) {
  // The project has 40 lines and 39 of the files exist, as many as the new package has records, so
  // the names can be matched.
  const ProgramResult run = RunTessorPak({"diff", Old(), New(), "--project", Project()});
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.out.find("entry 7 (" + folder / "t/assets/a7.dat" + ") changed"), std::string::npos)
      << run.out;

  const ProgramResult json = RunTessorPak({"diff", Old(), New(), "--project", Project(), "--json"});
  EXPECT_EQ(json.status, 1) << json.err;
  EXPECT_NE(json.out.find("\"namesMatched\": true"), std::string::npos) << json.out;
  // The object is searched for as one string, so key order and spacing count too. In these
  // expressions / binds tighter than +, so the path is joined before it is added to the text.
  EXPECT_NE(json.out.find("{\"kind\": \"changed\", \"oldIndex\": 7, \"oldSize\": 15, "
                          "\"oldSha256\": \"" +
                          HexOfDigest(DigestOf("asset number 7\n")) +
                          "\", \"newIndex\": 7, \"newSize\": 27, \"newSha256\": \"" +
                          HexOfDigest(DigestOf("asset number 7, now longer\n")) +
                          "\", \"path\": \"" + folder / "t/assets/a7.dat" + "\"}"),
            std::string::npos)
      << json.out;
  // Old entry 17 becomes 17 - 1 = 16 and old entry 39 becomes 38, so the whole run is told as one
  // range with one shift.
  EXPECT_NE(json.out.find("{\"kind\": \"moved\", \"oldFirst\": 17, \"oldLast\": 39, "
                          "\"newFirst\": 16, \"newLast\": 38, \"shift\": -1, \"cause\": \"entry "
                          "16 was removed\"}"),
            std::string::npos)
      << json.out;

  // Another file gone since the build: the counts no longer match, and diff says so.
  ::unlink((folder / "t/assets/a3.dat").c_str());
  // The package still holds 39 records while 38 listed files are left. Matching by place would now
  // give record 3 the path of asset 4, so the names are given up; the status stays 1 for the
  // differences between the packages.
  const ProgramResult unmatched = RunTessorPak({"diff", Old(), New(), "--project", Project()});
  EXPECT_EQ(unmatched.status, 1);
  EXPECT_NE(unmatched.out.find("names: cannot be matched: the package holds 39 records, the "
                               "project names 38 files that exist now\n"),
            std::string::npos)
      << unmatched.out;
}

// Exit status as cmp and diff give it, and the stored bytes counting only with --bytes.
TEST_F(DiffCommand, ExitStatusSaysSameDifferentOrTrouble) {
  // Both builds return 1 because asset 16 is still missing, yet they write their package. No seed
  // is given, and the --bytes case for again.tedf relies on the header filler differing from that
  // of New().
  ASSERT_EQ(
      RunTessorPak({"build", Project(), "-o", folder / "fast.tedf", "--compressor", "fast"}).status,
      1);
  ASSERT_EQ(RunTessorPak({"build", Project(), "-o", folder / "again.tedf"}).status, 1);
  const struct {
    const char* name;
    std::vector<std::string> args;
    int status;
    std::string out;  // a line standard output must hold
    std::string err;  // likewise standard error
  } cases[] = {
      {"Itself", {"diff", Old(), Old()}, 0, "same: 40 same (0 moved, 0 in other bytes)", ""},
      {"RebuiltUnchanged", {"diff", New(), folder / "again.tedf"}, 0, "same: 39 same", ""},
      {"RebuiltUnchangedByteForByte",
       {"diff", New(), folder / "again.tedf", "--bytes"},
       1,
       "header fixedFiller",
       ""},
      {"OtherCompressor",
       {"diff", New(), folder / "fast.tedf"},
       0,
       "entries 0 to 38: same content, other bytes\n",
       ""},
      {"OtherCompressorByteForByte",
       {"diff", New(), folder / "fast.tedf", "--bytes"},
       1,
       "entries 0 to 38: same content, other bytes\n",
       ""},
      {"Different", {"diff", Old(), New()}, 1, "differ: ", ""},
      {"NoOperands", {"diff"}, 2, "", "tessor-pak diff: missing the old package file\n"},
      {"OneOperand", {"diff", Old()}, 2, "", "tessor-pak diff: missing the new package file\n"},
      {"ThreeOperands",
       {"diff", Old(), New(), New()},
       2,
       "",
       "give exactly the old package file and the new package file"},
      {"NoSuchPackage", {"diff", Old(), folder / "none.tedf"}, 2, "", "No such file or directory"},
      {"NoSuchProject",
       {"diff", Old(), New(), "--project", folder / "none.tpk"},
       2,
       "",
       "No such file or directory"},
      {"Help", {"diff", "-h"}, 0, "Usage: tessor-pak diff OLD.tedf NEW.tedf", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramResult run = RunTessorPak(c.args);
    EXPECT_EQ(run.status, c.status) << run.err;
    // Searching for an empty text gives position 0, not npos, so a case that expects nothing
    // particular on a stream passes here whatever the stream holds.
    EXPECT_NE(run.out.find(c.out), std::string::npos) << run.out;
    EXPECT_NE(run.err.find(c.err), std::string::npos) << run.err;
    // Status 2 means that no comparison was made, so even part of a report on standard output is a
    // failure.
    if (c.status == 2) {
      EXPECT_EQ(run.out, "");
    }
  }
}

// list --hash gives the digest diff compares by: the SHA-256 of the file as it was packed, and
// "-" with exit 1 for a record that does not inflate.
TEST_F(DiffCommand, ListHashShowsTheDigestOfEachEntrysBytes) {
  const ProgramResult listed = RunTessorPak({"list", New(), "--hash"});
  EXPECT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(listed.out.find("   ratio sha256\n"), std::string::npos) << listed.out;
  EXPECT_NE(listed.out.find("% " + HexOfDigest(DigestOf("asset number 7, now longer\n")) + "\n"),
            std::string::npos)
      << listed.out;
  const ProgramResult json = RunTessorPak({"list", New(), "--hash", "--json"});
  EXPECT_NE(json.out.find("\"index\": 38, \"offset\": "), std::string::npos);
  // Asset 16 has no record, so asset 39 is record 38, the last one. The closing brackets after the
  // digest tie it to the end of the array.
  EXPECT_NE(
      json.out.find("\"sha256\": \"" + HexOfDigest(DigestOf("asset number 39\n")) + "\"}\n  ],"),
      std::string::npos)
      << json.out;

  std::string damaged = ReadFileBytes(New());
  // XOR with a value other than zero changes the byte whatever it was. Records 0 to 37 stay as
  // they were, so the error must name 38.
  damaged.back() = static_cast<char>(damaged.back() ^ 0x55);  // the last record's checksum
  WriteFileBytes(folder / "damaged.tedf", damaged);
  const ProgramResult text = RunTessorPak({"list", folder / "damaged.tedf", "--hash"});
  EXPECT_EQ(text.status, 1);
  EXPECT_NE(text.out.find("% -\n"), std::string::npos) << text.out;
  EXPECT_NE(text.err.find(": record 38: "), std::string::npos) << text.err;
  const ProgramResult nulls = RunTessorPak({"list", folder / "damaged.tedf", "--hash", "--json"});
  EXPECT_EQ(nulls.status, 1);
  EXPECT_NE(nulls.out.find("\"sha256\": null}"), std::string::npos) << nulls.out;
}

// 999 and 1,000 lie on either side of the first comma; 100,000 checks that a full leading group
// gets no comma in front of it.
TEST(DiffText, GroupsDigitsByThree) {
  const struct {
    std::size_t number;
    const char* text;
  } cases[] = {{0, "0"},        {999, "999"},        {1000, "1,000"},
               {4991, "4,991"}, {100000, "100,000"}, {1234567, "1,234,567"}};
  for (const auto& c : cases) {
    EXPECT_EQ(cli::GroupedNumber(c.number), c.text);
  }
}

// A stop signal while the entries are inflated ends the command with 128 + N and prints no
// comparison made of half the entries.
TEST_F(DiffCommand, AStopSignalEndsTheDigestsWithoutAVerdict) {
  // Gives SIGTERM on every call, so the stop does not depend on timing and no real signal reaches
  // the test process.
  const auto terminated = [] { return SIGTERM; };
  std::ostringstream out;
  std::ostringstream err;
  // The cli:: is needed, since DiffCommand alone names the fixture here. The status is 128 + 15 =
  // 143, which cannot be mistaken for the 0, 1 or 2 of a finished or refused comparison.
  EXPECT_EQ(cli::DiffCommand({}, terminated).Execute({Old(), New()}, out, err), 128 + SIGTERM);
  EXPECT_EQ(out.str(), "");
  EXPECT_EQ(err.str(), "tessor-pak diff: stopped by signal 15\n");

  std::ostringstream listed;
  std::ostringstream listErr;
  EXPECT_EQ(cli::ListCommand({}, terminated).Execute({New(), "--hash"}, listed, listErr),
            128 + SIGTERM);
  EXPECT_EQ(listed.str(), "");
  EXPECT_EQ(listErr.str(), "tessor-pak list: stopped by signal 15\n");
}

}  // namespace
}  // namespace tessor::testing
