/*
 * Checks that selected entries of a package are written to a folder with exactly their bytes, and
 * that nothing lands outside it. A package of five known contents is built in memory and read
 * through a PackageReader, and each test passes ExtractEntries pairs of an entry number and a
 * listed path. Where the listed path is empty or cannot be used, the file is named after the entry
 * number. The outcome's notes and stopped flag are compared along with what is really on disk.
 */
#include "project/EntryExtraction.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "core/format/PackageReader.h"
#include "core/io/MemoryByteSource.h"
#include "tests/support/PackageTestWriter.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor {
namespace {

using testing::TemporaryFolder;

// All different, so a file holding the wrong entry's bytes is noticed. The index here is the entry
// number.
const std::vector<std::string> kContents = {"zero", "one one", "two two two", "three", "four four"};

// The header must state the number of records that follow, so it is built from the same list.
std::string PackageOf(const std::vector<std::string>& contents) {
  testing::TestHeaderFields fields;
  fields.itemCount = static_cast<std::int32_t>(contents.size());
  std::string bytes = testing::TestHeaderBytes(fields);
  for (const std::string& content : contents) {
    bytes += testing::RecordBytes(content);
  }
  return bytes;
}

class EntryExtractionTest : public ::testing::Test {
 protected:
  // Members are initialised in the order they are declared, and each of these three is built from
  // the one above, so they must stay in this order.
  const std::string bytes = PackageOf(kContents);
  const MemoryByteSource source{bytes};
  const PackageReader reader{source};
  TemporaryFolder folder;
};

TEST_F(EntryExtractionTest, ThreeSelectedEntriesAreWrittenByNumberWithExactlyTheirBytes) {
  const ExtractionOutcome outcome =
      ExtractEntries(reader, {{1, ""}, {3, ""}, {4, ""}}, "", folder / "out");
  EXPECT_TRUE(outcome.notes.empty());
  EXPECT_FALSE(outcome.stopped);
  // The whole folder is compared, so an entry that was not selected would show up here.
  EXPECT_EQ(testing::SortedNamesIn(folder / "out"),
            (std::vector<std::string>{"00001.bin", "00003.bin", "00004.bin"}));
  EXPECT_EQ(testing::ReadFileBytes(folder / "out/00001.bin"), kContents[1]);
  EXPECT_EQ(testing::ReadFileBytes(folder / "out/00003.bin"), kContents[3]);
  EXPECT_EQ(testing::ReadFileBytes(folder / "out/00004.bin"), kContents[4]);
  EXPECT_EQ(outcome.written.size(), 3u);
}

TEST_F(EntryExtractionTest, ListedPathsThatWouldLeaveTheFolderAreWrittenByNumber) {
  // The folder that listed paths are taken relative to. It is never created, and the last check
  // shows that extraction does not create it either.
  const std::string project = folder / "project";
  const struct {
    const char* line;
    const char* writtenAs;
  } cases[] = {
      {"art/tree.png", "art/tree.png"}, {"../escape.bin", "00001.bin"},
      {"/etc/passwd", "00002.bin"},     {"art/../../up.bin", "00003.bin"},
      {"art/tree.png", "00004.bin"},  // the name is taken by entry 0
  };
  std::vector<EntryToExtract> entries;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    // Entry i gets line i, so kContents[i] is what its file must hold, whatever name it ends up
    // with.
    entries.push_back({i, cases[i].line});
  }
  const ExtractionOutcome outcome = ExtractEntries(reader, entries, project, folder / "out");
  // One note for each path not used; just the first of the five is written under its own name.
  EXPECT_EQ(outcome.notes.size(), 4u);
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].line);
    EXPECT_EQ(testing::ReadFileBytes(folder / ("out/" + std::string(cases[i].writtenAs))),
              kContents[i]);
  }
  // "out" must be alone: "../escape.bin" or "art/../../up.bin", taken literally, would have put a
  // file beside it.
  EXPECT_EQ(testing::SortedNamesIn(folder.Path()), (std::vector<std::string>{"out"}));
}

TEST_F(EntryExtractionTest, ASymlinkedFolderOnTheWayIsNotFollowed) {
  ASSERT_EQ(::mkdir((folder / "out").c_str(), 0777), 0);
  ASSERT_EQ(::mkdir((folder / "elsewhere").c_str(), 0777), 0);
  // Writing "art/tree.png" through this link would place the file in "elsewhere", outside the
  // output folder.
  ASSERT_EQ(::symlink((folder / "elsewhere").c_str(), (folder / "out/art").c_str()), 0);
  const ExtractionOutcome outcome =
      ExtractEntries(reader, {{0, "art/tree.png"}}, folder / "project", folder / "out");
  EXPECT_TRUE(testing::SortedNamesIn(folder / "elsewhere").empty());
  // The entry is not lost: it falls back to its number, with a note.
  EXPECT_EQ(testing::ReadFileBytes(folder / "out/00000.bin"), kContents[0]);
  EXPECT_EQ(outcome.notes.size(), 1u);
}

TEST_F(EntryExtractionTest, AnExistingFileIsKeptAndAStopLeavesNoPartialFile) {
  testing::WriteFileBytes(folder / "00002.bin", "mine");
  ExtractionOutcome outcome = ExtractEntries(reader, {{2, ""}}, "", folder.Path());
  EXPECT_EQ(testing::ReadFileBytes(folder / "00002.bin"), "mine");
  EXPECT_EQ(outcome.notes.size(), 1u);

  int asked = 0;
  // The first question is answered no and the second yes, so the stop comes after work has begun.
  // The folder must then hold neither entry 0 nor a part of it.
  outcome = ExtractEntries(reader, {{0, ""}, {1, ""}}, "", folder / "stop",
                           [&asked] { return ++asked > 1; });
  EXPECT_TRUE(outcome.stopped);
  EXPECT_TRUE(testing::SortedNamesIn(folder / "stop").empty());
}

}  // namespace
}  // namespace tessor
