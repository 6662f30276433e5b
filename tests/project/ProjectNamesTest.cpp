/*
 * Checks how a package's records are paired with a project's lines when the package itself holds
 * no names. MatchExistingFiles counts the lines whose files exist now and pairs them in order;
 * MatchProjectNames accepts only a package with a record for every line. Both answer with line
 * numbers and paths, or with a reason in words and no names. Packages are built in memory with
 * item and record counts chosen separately, so each kind of disagreement can be made.
 */
#include "project/ProjectNames.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/io/MemoryByteSource.h"
#include "tests/support/PackageTestWriter.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor {
namespace {

using testing::TemporaryFolder;

// The two counts are independent: itemCount goes into the header as given, whatever number of
// records follows.
std::string PackageBytes(std::int32_t itemCount, std::size_t records) {
  testing::TestHeaderFields fields;
  fields.itemCount = itemCount;
  std::string bytes = testing::TestHeaderBytes(fields);
  for (std::size_t i = 0; i < records; ++i) {
    bytes += testing::RecordBytes("record " + std::to_string(i));
  }
  return bytes;
}

// A project of four lines, the second naming nothing and the third a folder: a build packs
// two records for four items.
class ProjectNamesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WriteFileBytes(folder / "a", "a");
    testing::WriteFileBytes(folder / "d", "d");
    std::filesystem::create_directory(folder / "sub");
    lines = {folder / "a", folder / "gone", folder / "sub", folder / "d"};
  }

  TemporaryFolder folder;
  std::vector<std::string> lines;
};

TEST_F(ProjectNamesTest, ExistingFilesAreCountedAsABuildCountsThem) {
  const struct {
    const char* name;
    std::int32_t itemCount;
    std::size_t records;
    // Line numbers expected for the records in order, counted from 0; empty when the match is
    // refused.
    std::vector<std::size_t> lines;
    std::string reason;
  } cases[] = {
      {"AsBuilt", 4, 2, {0, 3}, ""},
      {"AnotherProject", 3, 2, {}, "the package counts 3 items, the project has 4 lines"},
      {"FilesChangedSince",
       4,
       3,
       {},
       "the package holds 3 records, the project names 2 files that exist now"},
  };
  // In the second case the two records would fit the two existing files, yet the differing item
  // count, 3 against 4, already refuses the match. In the third the item counts agree and the
  // records do not.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = PackageBytes(c.itemCount, c.records);
    const MemoryByteSource source(bytes);
    const ProjectNames names = MatchExistingFiles(PackageReader(source), lines);
    EXPECT_EQ(names.lines, c.lines);
    EXPECT_EQ(names.reason, c.reason);
    std::vector<std::string> paths;
    // Where the match is refused c.lines is empty, so the paths must be empty too.
    for (const std::size_t line : c.lines) {
      paths.push_back(lines[line]);
    }
    EXPECT_EQ(names.paths, paths);
  }
}

// list's rule asks more: no line may have been missing, whatever the disk holds now.
TEST_F(ProjectNamesTest, EveryLineMatchesOnlyWhenNothingWasMissing) {
  // The same counts that MatchExistingFiles accepts above; this rule refuses them, because two of
  // four items left no record.
  const std::string partial = PackageBytes(4, 2);
  const MemoryByteSource partialSource(partial);
  const ProjectNames some = MatchProjectNames(PackageReader(partialSource), lines);
  EXPECT_TRUE(some.paths.empty());
  EXPECT_TRUE(some.lines.empty());
  EXPECT_EQ(some.reason,
            "the package holds 2 records for 4 items: some files were missing at build time and "
            "the package does not say which");

  // Four records for four items: the whole project matches, including the line whose file is gone
  // from the disk.
  const std::string whole = PackageBytes(4, 4);
  const MemoryByteSource wholeSource(whole);
  const ProjectNames all = MatchProjectNames(PackageReader(wholeSource), lines);
  EXPECT_EQ(all.paths, lines);
  EXPECT_EQ(all.lines, (std::vector<std::size_t>{0, 1, 2, 3}));
}

}  // namespace
}  // namespace tessor
