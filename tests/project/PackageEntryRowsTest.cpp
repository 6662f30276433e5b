/*
 * Checks the rows that stand for a package's records: cutting them from a list of record
 * locations, searching them, naming them after a project's lines and comparing them with files on
 * disk. The fixture writes small files and builds a package in memory from the same contents, so
 * the right name and state of a row are known beforehand. The naming tests cut rows with
 * EntryRowsOf, let MatchExistingFiles pair records with lines, and hand both to NameEntryRows,
 * which fills the rows in place.
 */
#include "project/PackageEntryRows.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/base/Sha256.h"
#include "core/format/PackageReader.h"
#include "core/io/MemoryByteSource.h"
#include "project/ProjectNames.h"
#include "tests/support/PackageTestWriter.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor {
namespace {

using testing::TemporaryFolder;

Sha256Digest DigestOf(const std::string& bytes) {
  Sha256 digest;
  digest.Update(bytes.data(), bytes.size());
  return digest.Finish();
}

TEST(PackageEntryRowsTest, RowsCarryTheRecordsSizesAndRatios) {
  // The second and third numbers come back as size and packedSize: {74, 3, 11} gives 3 and 11, and
  // {0, 200, 50} gives a ratio of 50 / 200, shown as 25.0%.
  const std::vector<RecordLocation> records = {{0, 200, 50}, {58, 0, 8}, {74, 3, 11}};
  // The range reaches past the three records and is cut to the two that exist. Row numbers are
  // places in the whole package, so the first row here has number 1, not 0.
  const std::vector<PackageEntryRow> rows = EntryRowsOf(records, 1, 9);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].number, 1u);
  EXPECT_EQ(rows[1].number, 2u);
  EXPECT_EQ(rows[1].size, 3);
  EXPECT_EQ(rows[1].packedSize, 11);
  // This record has size 0, so there is no ratio to divide out and a dash stands in.
  EXPECT_EQ(RatioText(rows[0]), "-");
  EXPECT_EQ(RatioText(EntryRowsOf(records, 0, 1).front()), "25.0%");
  // Starting exactly at the record count gives no rows and no error.
  EXPECT_TRUE(EntryRowsOf(records, 3, 5).empty());
}

TEST(PackageEntryRowsTest, FindMatchesNumbersAndListedPaths) {
  PackageEntryRow row;
  // Numbers are searched as a user reads them, one higher than stored: 117 is found as "118", or
  // by its part "11", and not as "117". Paths match by any part, with case counting.
  row.number = 117;
  row.listedPath = "/art/tree.png";
  const struct {
    const char* needle;
    bool matches;
  } cases[] = {{"", true},      {"11", true},   {"118", true},  {"tree", true},
               {"/art/", true}, {"117", false}, {"Tree", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.needle);
    EXPECT_EQ(RowMatches(row, c.needle), c.matches);
  }
}

// Five lines, the second and fourth naming nothing now: a build packed three records, and the
// third record came from the fifth line.
class EntryNamingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::vector<std::string> contents = {"alpha", "", "gamma!", "", "epsilon"};
    std::string package = [] {
      testing::TestHeaderFields fields;
      // The header counts all five lines, though three records follow, as in a build that met
      // missing files.
      fields.itemCount = 5;
      return testing::TestHeaderBytes(fields);
    }();
    for (std::size_t i = 0; i < contents.size(); ++i) {
      const std::string path = folder / ("f" + std::to_string(i));
      lines.push_back(path);
      // Empty contents mean that no file is written, not that an empty one is; the line is still
      // listed.
      if (!contents[i].empty()) {
        testing::WriteFileBytes(path, contents[i]);
        package += testing::RecordBytes(contents[i]);
      }
    }
    bytes = package;
  }

  TemporaryFolder folder;
  std::vector<std::string> lines;
  std::string bytes;
};

TEST_F(EntryNamingTest, MissingFilesAreCountedAsABuildCountsThem) {
  const MemoryByteSource source(bytes);
  const PackageReader reader(source);
  std::vector<PackageEntryRow> rows = EntryRowsOf(reader.Records(), 0, reader.Records().size());
  // The second record must take the third line, because the line between names no file and used up
  // no record.
  NameEntryRows(rows, MatchExistingFiles(reader, lines), lines);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].listedPath, lines[0]);
  EXPECT_EQ(rows[1].listedPath, lines[2]);
  EXPECT_EQ(rows[2].listedPath, lines[4]);
  for (const PackageEntryRow& row : rows) {
    EXPECT_EQ(row.state, SourceState::kSame) << row.number;
  }
}

TEST_F(EntryNamingTest, AStoppedNamingSaysSo) {
  const MemoryByteSource source(bytes);
  const PackageReader reader(source);
  std::vector<PackageEntryRow> rows = EntryRowsOf(reader.Records(), 0, reader.Records().size());
  // The second question is answered with a stop. A count of exactly 2 shows that naming asks as it
  // goes and asks nothing more once told to stop.
  int asked = 0;
  EXPECT_FALSE(NameEntryRows(rows, MatchExistingFiles(reader, lines), lines,
                             [&asked] { return ++asked > 1; }));
  EXPECT_EQ(asked, 2);
  EXPECT_TRUE(NameEntryRows(rows, MatchExistingFiles(reader, lines), lines, [] { return false; }));
}

TEST_F(EntryNamingTest, NamesThatDoNotMatchLeaveRowsUnnamed) {
  const MemoryByteSource source(bytes);
  const PackageReader reader(source);
  std::vector<PackageEntryRow> rows = EntryRowsOf(reader.Records(), 0, reader.Records().size());
  // Set beforehand to show that a failed match clears an old name instead of leaving it.
  rows[1].listedPath = "stale";
  // Three lines cannot belong to a package that counts five items, so no pairing is made.
  const std::vector<std::string> fewer(lines.begin(), lines.begin() + 3);
  NameEntryRows(rows, MatchExistingFiles(reader, fewer), fewer);
  for (const PackageEntryRow& row : rows) {
    EXPECT_EQ(row.listedPath, "");
    EXPECT_EQ(row.state, SourceState::kUnknown);
  }
}

TEST_F(EntryNamingTest, StateOnDiskComparesSizesAndKnownDigests) {
  PackageEntryRow row;
  // The length of "gamma!", which "gamma?" shares: without a digest the edited file passes as the
  // same.
  row.size = 6;
  std::filesystem::create_directory(folder / "folder");
  testing::WriteFileBytes(folder / "same", "gamma!");
  testing::WriteFileBytes(folder / "longer", "gamma!!");
  testing::WriteFileBytes(folder / "edited", "gamma?");
  const struct {
    const char* name;
    bool digestKnown;
    SourceState state;
  } cases[] = {
      {"same", false, SourceState::kSame},      {"same", true, SourceState::kSame},
      {"longer", false, SourceState::kChanged}, {"edited", false, SourceState::kSame},
      {"edited", true, SourceState::kChanged},  {"gone", true, SourceState::kMissing},
      {"folder", true, SourceState::kMissing},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.digestKnown ? " with digest" : ""));
    // The row is shared by the cases, so a digest from the one before must not carry over.
    row.digest.reset();
    if (c.digestKnown) {
      row.digest = DigestOf("gamma!");
    }
    EXPECT_EQ(SourceStateOf(row, folder / c.name), c.state);
  }
  // Something that exists but is not a regular file counts as missing, like the folder above.
  EXPECT_EQ(SourceStateOf(row, "/dev/null"), SourceState::kMissing);
}

}  // namespace
}  // namespace tessor
