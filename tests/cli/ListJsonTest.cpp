// list --json: a numbered layout, and every field it can print is described in the README.
#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

#include "tests/cli/ProgramRun.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor::testing {
namespace {

// Takes each run of letters that stands between quotes with a colon and one space after it. The
// set drops repeats, so a field printed for every record counts once.
std::set<std::string> FieldNames(const std::string& json) {
  static const std::regex kField("\"([A-Za-z]+)\": ");
  std::set<std::string> names;
  for (std::sregex_iterator it(json.begin(), json.end(), kField), end; it != end; ++it) {
    names.insert((*it)[1]);
  }
  return names;
}

// Lists a package whose project matches it, one built with a source missing, and one cut short,
// then looks up every field they printed in the README.
TEST(ListJsonTest, NumbersItsLayoutAndTheReadmeListsEveryField) {
  TemporaryFolder folder;
  const std::string odd = folder / "caf\xe9.bin";  // not UTF-8: gets "pathHex"
  WriteFileBytes(odd, "odd name");
  WriteFileBytes(folder / "a", "alpha");
  WriteFileBytes(folder / "all.tpk", odd + "\r\n" + folder / "a\r\n");
  // The file "gone" is never created, so this build ends with status 1. It still leaves a package,
  // which is read and listed below.
  WriteFileBytes(folder / "some.tpk", folder / "gone\r\n" + folder / "a\r\n");
  const std::string package = folder / "p\xff.tedf";  // not UTF-8: gets "packageHex"
  ASSERT_EQ(RunTessorPak({"build", folder / "all.tpk", "-o", package}).status, 0);
  ASSERT_EQ(RunTessorPak({"build", folder / "some.tpk", "-o", folder / "some.tedf"}).status, 1);
  const std::string whole = ReadFileBytes(folder / "some.tedf");
  // Dropping the last three bytes makes the damaged package that list must report with status 1.
  WriteFileBytes(folder / "cut.tedf", whole.substr(0, whole.size() - 3));

  // Every field there is: names matched, names not matched, and a damaged package.
  const struct {
    std::vector<std::string> args;
    int status;
  } runs[] = {
      {{"list", package, "--json", "--project", folder / "all.tpk"}, 0},
      {{"list", folder / "some.tedf", "--json", "--project", folder / "some.tpk"}, 0},
      {{"list", folder / "cut.tedf", "--json"}, 1},
  };
  std::set<std::string> fields;
  for (const auto& run : runs) {
    const ProgramResult listed = RunTessorPak(run.args);
    EXPECT_EQ(listed.status, run.status) << listed.err;
    // A match at position 0 means the version field comes first in the output, even for the
    // damaged package.
    EXPECT_EQ(listed.out.rfind("{\n  \"formatVersion\": 1,\n", 0), 0u) << listed.out;
    const std::set<std::string> names = FieldNames(listed.out);
    fields.insert(names.begin(), names.end());
  }
  // Without this check the README lookup would also pass if the runs no longer reached the rarer
  // fields.
  for (const char* expected : {"packageHex", "pathHex", "namesReason", "problem", "message"}) {
    EXPECT_EQ(fields.count(expected), 1u) << expected << " was never printed";
  }
  // The name may stand anywhere in the README as long as it is in backticks; neither section nor
  // table is looked at here.
  const std::string readme = ReadFileBytes(std::string(TESSOR_SOURCE_DIR) + "/README.md");
  for (const std::string& field : fields) {
    EXPECT_NE(readme.find("`" + field + "`"), std::string::npos)
        << "the README does not describe \"" << field << "\"";
  }
}

}  // namespace
}  // namespace tessor::testing
