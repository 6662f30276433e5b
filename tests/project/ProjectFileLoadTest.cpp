/*
 * Checks loading a project file in steps, with progress told and a stop flag obeyed. A generated
 * text of more than 11 MiB makes the load take several steps, and its result is compared with
 * decoding the whole text at once. Stop cases raise the flag from inside the progress callback, so
 * the moment of stopping does not depend on timing. The remaining tests cover a file too large to
 * accept and the entries prepared for the list.
 */
#include "project/ProjectFileLoad.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "core/base/Errors.h"
#include "core/base/FileDescriptor.h"
#include "project/LoadedProject.h"
#include "project/ProjectFile.h"
#include "project/ProjectText.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor {
namespace {

using testing::TemporaryFolder;
using testing::WriteFileBytes;

// Lines of every ending, long enough for several steps of the load, with a CR LF somewhere
// across each step's edge.
std::string ManyLines() {
  std::string text;
  const char* const endings[] = {"\r\n", "\r", "\n", "\n\r"};
  // Size ends the loop, not a line count; the text passes 11 MiB by at most one line. The i % 4
  // below deals out the four endings in turn.
  for (int i = 0; text.size() < 11 * 1024 * 1024; ++i) {
    text += "/assets/level" + std::to_string(i % 97) + "/file" + std::to_string(i);
    text += endings[i % 4];
  }
  // The tail has no line break to complete it, so the decoder has to hand it over at the end of
  // the file.
  return text + "last without an ending";
}

TEST(ProjectFileLoadTest, ReadsInStepsTellingEachAndGivesWhatAWholeReadGives) {
  TemporaryFolder folder;
  const std::string path = folder / "many.tpk";
  const std::string text = ManyLines();
  WriteFileBytes(path, text);

  std::vector<ProjectLoadProgress> told;
  ProjectLoadWatch watch;
  watch.progress = [&told](const ProjectLoadProgress& progress) { told.push_back(progress); };
  const std::optional<std::vector<std::string>> paths = ReadProjectFileWatched(path, watch);

  ASSERT_TRUE(paths);
  // Compared with both the decoder given all the text and the plain read, so cutting the text into
  // steps may not change a single entry.
  EXPECT_EQ(*paths, DecodeProjectText(text));
  EXPECT_EQ(*paths, ReadProjectFile(path));
  // Some steps of reading, then some of decoding, each count only growing, both whole at the end.
  ASSERT_GE(told.size(), 4u);
  for (std::size_t i = 0; i < told.size(); ++i) {
    EXPECT_EQ(told[i].fileSize, text.size());
    // Text cannot be decoded before it is read, so this order must hold in every report.
    EXPECT_LE(told[i].bytesDecoded, told[i].bytesRead);
    if (i > 0) {
      EXPECT_GE(told[i].bytesRead, told[i - 1].bytesRead);
      EXPECT_GE(told[i].bytesDecoded, told[i - 1].bytesDecoded);
    }
  }
  EXPECT_GT(told.front().bytesRead, 0u);
  // A first report below the full size proves that the file was not read in one go.
  EXPECT_LT(told.front().bytesRead, text.size());
  EXPECT_EQ(told.back().bytesRead, text.size());
  EXPECT_EQ(told.back().bytesDecoded, text.size());
}

// Asked to stop while reading, while decoding, or while preparing the list's entries, a load
// gives up within a step and keeps nothing.
TEST(ProjectFileLoadTest, StopsWhenAskedAndKeepsNothing) {
  TemporaryFolder folder;
  const std::string path = folder / "many.tpk";
  WriteFileBytes(path, ManyLines());
  const struct {
    const char* name;
    // Tells from a report whether this is the moment to raise the stop flag.
    std::function<bool(const ProjectLoadProgress&)> stopNow;
  } cases[] = {
      {"before the first step", [](const ProjectLoadProgress&) { return true; }},
      {"while reading",
       [](const ProjectLoadProgress& p) { return p.bytesRead > 0 && p.bytesRead < p.fileSize; }},
      {"while decoding",
       [](const ProjectLoadProgress& p) {
         return p.bytesDecoded > 0 && p.bytesDecoded < p.fileSize;
       }},
      {"once decoded", [](const ProjectLoadProgress& p) { return p.bytesDecoded == p.fileSize; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::atomic<bool> stop{false};
    int toldAfterStop = 0;
    ProjectLoadWatch watch;
    watch.stop = &stop;
    watch.progress = [&](const ProjectLoadProgress& progress) {
      // Counted before the flag is raised below, so the report that causes the stop is not
      // counted, while one that came after it would be.
      toldAfterStop += stop.load() ? 1 : 0;
      if (c.stopNow(progress)) {
        stop = true;
      }
    };
    // Here the flag is up before the load begins. Waiting for the first report would let a step
    // run first.
    if (std::string(c.name) == "before the first step") {
      stop = true;
    }
    // In the last case the text is fully decoded when the stop comes, yet the result must still be
    // empty, because the list's entries were not ready.
    EXPECT_FALSE(LoadProjectForList(path, watch));
    EXPECT_TRUE(stop.load());
    EXPECT_EQ(toldAfterStop, 0) << "a step ran after the stop was asked";
  }
}

TEST(ProjectFileLoadTest, AProjectLargerThanAProjectMayBeIsRefusedUnread) {
  TemporaryFolder folder;
  const std::string path = folder / "huge.tpk";
  {
    // Sparse: three gigabytes that take no room on disk.
    const FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
    ASSERT_TRUE(file.IsOpen());
    // The off_t makes the product wide enough: 3 * 1024 * 1024 * 1024 is 3,221,225,472, too large
    // for a 32-bit int.
    ASSERT_EQ(::ftruncate(file.Get(), off_t{3} * 1024 * 1024 * 1024), 0);
  }
  int told = 0;
  ProjectLoadWatch watch;
  watch.progress = [&told](const ProjectLoadProgress&) { ++told; };
  const std::string expected = "The project file \"" + path +
                               "\" is 3,221,225,472 bytes long, more than a project file may "
                               "hold (2,147,483,647 bytes, 2 GiB)";
  try {
    (void)ReadProjectFileWatched(path, watch);
    ADD_FAILURE() << "the project was not refused";
  } catch (const EReadError& failure) {
    EXPECT_EQ(failure.Message(), expected);
  }
  // The size must be checked before the first step, so no progress may have been told.
  EXPECT_EQ(told, 0) << "the refused project was read";
  // The command line's read is the same.
  try {
    (void)ReadProjectFile(path);
    ADD_FAILURE() << "the project was not refused";
  } catch (const EReadError& failure) {
    EXPECT_EQ(failure.Message(), expected);
  }
}

TEST(ProjectFileLoadTest, ALoadForTheListHasTheListsEntriesReady) {
  TemporaryFolder folder;
  const std::string path = folder / "small.tpk";
  // The blank line in the middle counts as an entry, but the last CR LF starts no fourth one.
  WriteFileBytes(path, "/a\r\n\r\n/b c\r\n");
  std::optional<LoadedProject> loaded = LoadProjectForList(path, {});
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->path, path);
  EXPECT_EQ(*loaded->paths, (std::vector<std::string>{"/a", "", "/b c"}));
  EXPECT_EQ(loaded->entries.Size(), 3u);
}

}  // namespace
}  // namespace tessor
