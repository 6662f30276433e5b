// Every field list --json and diff --json print is a row of the README's field table for that
// command: the README is read as a person reads it, section by section.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/ProgramRun.h"
#include "tests/support/TemporaryFolder.h"
#include "tests/support/TestBytes.h"

namespace tessor::testing {
namespace {

// Gathers the distinct field names by pattern, without parsing the JSON: a quoted run of letters
// and digits followed by a colon and exactly one space. For example, "formatVersion": 1 gives
// formatVersion. A layout that dropped the space after the colon would give no names at all.
std::set<std::string> FieldNames(const std::string& json) {
  static const std::regex kField("\"([A-Za-z0-9]+)\": ");
  std::set<std::string> names;
  for (std::sregex_iterator it(json.begin(), json.end(), kField), end; it != end; ++it) {
    names.insert((*it)[1]);
  }
  return names;
}

// The first column of every table row ("| `name` | ... |") under each "### " heading, by the
// heading's text.
std::map<std::string, std::set<std::string>> ReadmeFieldTables() {
  std::istringstream readme(ReadFileBytes(TESSOR_README_PATH));
  // The whole line has to match, so the first cell must be exactly one name in backticks. A header
  // row with plain words or a row of dashes is passed over.
  static const std::regex kRow("^\\| `([A-Za-z0-9]+)` \\|.*");
  std::map<std::string, std::set<std::string>> tables;
  std::string section;
  for (std::string line; std::getline(readme, line);) {
    // A heading of whatever level ends the section before it, and only one that starts with "### "
    // opens a new one. "### diff" gives "diff", while "## Usage" and "#### Notes" leave the
    // section empty, so rows below them are ignored.
    if (line.rfind("#", 0) == 0) {
      section = line.rfind("### ", 0) == 0 ? line.substr(4) : "";
      continue;
    }
    std::smatch row;
    if (!section.empty() && std::regex_match(line, row, kRow)) {
      // The map entry is made by the first matching row, so a heading without a field table has no
      // key, which is what the count in ExpectDescribed relies on.
      tables[section].insert(row[1]);
    }
  }
  return tables;
}

std::string ProjectText(const std::vector<std::string>& paths) {
  std::string text;
  for (const std::string& path : paths) {
    text += path + "\r\n";
  }
  return text;
}

// One command line and the exit status it must end with.
struct Run {
  std::vector<std::string> args;
  int status;
};

// Pools the fields printed by all the runs and compares them with the README section named after
// the command. The check goes one way: a row for a field that these runs don't print is no
// failure. The names in mustAppear guard against an empty success, since runs that stopped
// printing the rarer fields would otherwise still pass.
void ExpectDescribed(const std::string& command, const std::vector<Run>& runs,
                     const std::vector<std::string>& mustAppear) {
  const std::map<std::string, std::set<std::string>> tables = ReadmeFieldTables();
  // The assertion returns from this function before at() could throw for a heading that isn't
  // there.
  ASSERT_EQ(tables.count(command), 1u) << "no field table under ### " << command;
  const std::set<std::string>& described = tables.at(command);
  std::set<std::string> printed;
  for (const Run& run : runs) {
    const ProgramResult result = RunTessorPak(run.args);
    EXPECT_EQ(result.status, run.status) << result.err;
    // Searching backwards from position 0 can only match at the start, so this demands that the
    // output opens with the version field.
    EXPECT_EQ(result.out.rfind("{\n  \"formatVersion\": 1,\n", 0), 0u) << result.out;
    const std::set<std::string> names = FieldNames(result.out);
    printed.insert(names.begin(), names.end());
  }
  for (const std::string& field : mustAppear) {
    EXPECT_EQ(printed.count(field), 1u) << field << " was never printed";
  }
  for (const std::string& field : printed) {
    EXPECT_EQ(described.count(field), 1u)
        << "the README's table under ### " << command << " does not describe \"" << field << "\"";
  }
}

// Old: a b c d. New: a (stored otherwise), c, d changed, an added file with a name that is
// not UTF-8: every kind of change, and both packages named in bytes that are not UTF-8.
class JsonFields : public ::testing::Test {
 protected:
  // The order matters: the old package is built from the first contents of d before that file is
  // overwritten, and the new package is complete before its cut copy is made.
  void SetUp() override {
    for (const char* name : {"a", "b", "c", "d"}) {
      WriteFileBytes(folder / name, TextLike(20000, name[0]));
    }
    WriteFileBytes(folder / "old.tpk",
                   ProjectText({folder / "a", folder / "b", folder / "c", folder / "d"}));
    ASSERT_EQ(RunTessorPak({"build", folder / "old.tpk", "-o", Old()}).status, 0);
    WriteFileBytes(folder / "d", "d changed");
    WriteFileBytes(folder / "caf\xe9", "added");
    // Leaving b out makes it the removed file, and the last path is the added one.
    WriteFileBytes(folder / "new.tpk",
                   ProjectText({folder / "a", folder / "c", folder / "d", folder / "caf\xe9"}));
    ASSERT_EQ(
        RunTessorPak({"build", folder / "new.tpk", "-o", New(), "--compressor", "fast"}).status, 0);
    // One path for packages of four files, so this project cannot name every record.
    WriteFileBytes(folder / "short.tpk", ProjectText({folder / "a"}));
    const std::string whole = ReadFileBytes(New());
    // A copy of the new package that lacks its last three bytes, for the list run that must end
    // with status 1.
    WriteFileBytes(folder / "cut.tedf", whole.substr(0, whole.size() - 3));
  }

  // The bytes 0xff here and 0xfe below never occur in valid UTF-8, so neither package name can be
  // printed as plain JSON text.
  std::string Old() const { return folder / "o\xff.tedf"; }
  std::string New() const { return folder / "n\xfe.tedf"; }

  TemporaryFolder folder;
};

TEST_F(JsonFields, DiffPrintsOnlyFieldsTheReadmeDescribes) {
  ExpectDescribed("diff",
                  {{{"diff", Old(), New(), "--json", "--project", folder / "new.tpk"}, 1},
                   {{"diff", Old(), New(), "--json", "--project", folder / "short.tpk"}, 1},
                   {{"diff", Old(), New(), "--json", "--bytes"}, 1}},
                  {"oldHex", "newHex", "pathHex", "namesReason", "field", "cause", "shift",
                   "oldSha256", "newSha256", "oldFirst"});
}

TEST_F(JsonFields, ListPrintsOnlyFieldsTheReadmeDescribes) {
  ExpectDescribed("list",
                  {{{"list", New(), "--json", "--hash", "--project", folder / "new.tpk"}, 0},
                   {{"list", New(), "--json", "--project", folder / "short.tpk"}, 0},
                   {{"list", folder / "cut.tedf", "--json", "--hash"}, 1}},
                  {"packageHex", "pathHex", "namesReason", "problem", "sha256"});
}

}  // namespace
}  // namespace tessor::testing
