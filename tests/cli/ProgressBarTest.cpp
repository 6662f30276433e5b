// The progress line: what it shows at each width, and how it redraws in place.
#include "cli/ProgressBar.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "tests/cli/TerminalLine.h"
#include "tests/core/packaging/VectorPathList.h"
#include "tests/support/TemporaryFolder.h"

namespace tessor::cli {
namespace {

using testing::TemporaryFolder;
using testing::TerminalLine;
using testing::WriteFileBytes;

constexpr std::uint64_t kMiB = 1 << 20;

TEST(ProgressTextTest, ShortensToFitTheTerminal) {
  ProgressFigures figures;
  figures.filesDone = 3;
  figures.files = 20;
  figures.bytesDone = 12 * kMiB;
  figures.bytes = 150 * kMiB;
  figures.seconds = 10;
  ProgressFigures starting = figures;
  starting.filesDone = 0;
  starting.bytesDone = 0;
  starting.seconds = 0;
  struct Case {
    const ProgressFigures& figures;
    std::size_t columns;
    std::string text;
  };
  const Case cases[] = {
      {figures, 80, "files 3/20  12.0 MiB of 150.0 MiB  1.2 MiB/s  left 1:55"},
      {figures, 56, "files 3/20  12.0 MiB of 150.0 MiB  1.2 MiB/s  left 1:55"},
      {figures, 55, "3/20 12.0 MiB/150.0 MiB 1.2 MiB/s 1:55"},
      {figures, 39, "3/20 12.0 MiB/150.0 MiB 1.2 MiB/s 1:55"},
      {figures, 38, "12.0 MiB/150.0 MiB 1.2 MiB/s 1:55"},
      {figures, 30, "12.0 MiB/150.0 MiB 1:55"},
      {figures, 20, "12.0 MiB/150.0 MiB"},
      {figures, 10, "12.0 MiB/"},
      {figures, 1, "1"},
      {starting, 80, "files 0/20  0 B of 150.0 MiB  0 B/s  left --:--"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.columns);
    EXPECT_EQ(ProgressText(c.figures, c.columns), c.text);
  }
  // Whatever the numbers, one column stays free at every width.
  ProgressFigures large = figures;
  large.files = 123456;
  large.bytes = 1023 * kMiB * 1024 * 1024;
  large.bytesDone = 1000 * kMiB * 1024;
  for (std::size_t columns = 2; columns <= 120; ++columns) {
    for (const ProgressFigures& f : {figures, starting, large}) {
      const std::string text = ProgressText(f, columns);
      EXPECT_LT(text.size(), columns) << text;
      EXPECT_FALSE(text.empty());
    }
  }
}

class ProgressBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFileBytes(m_folder / "large", std::string(3 * kMiB, 'x'));
    WriteFileBytes(m_folder / "small", std::string(1024, 'y'));
  }

  TemporaryFolder m_folder;
  std::ostringstream m_out;
  std::size_t m_columns = 100;
};

// Bytes read inside one file move the line before the file is done.
TEST_F(ProgressBarTest, BytesMoveInsideOneFile) {
  const testing::VectorPathList list({"large"});
  {
    ProgressBar bar(
        m_out, list, m_folder.Path(), [this] { return m_columns; }, std::chrono::milliseconds(0));
    bar.SetMaximum(0);
    bar.SetItemBytes(kMiB);
    bar.SetItemBytes(2 * kMiB);
    bar.SetProgress(0);
  }
  TerminalLine line(m_columns);
  line.Feed(m_out.str());
  ASSERT_EQ(line.Draws().size(), 4u) << m_out.str();
  EXPECT_EQ(line.Draws()[0].rfind("files 0/1  0 B of 3.0 MiB", 0), 0u);
  EXPECT_EQ(line.Draws()[1].rfind("files 0/1  1.0 MiB of 3.0 MiB", 0), 0u);
  EXPECT_EQ(line.Draws()[2].rfind("files 0/1  2.0 MiB of 3.0 MiB", 0), 0u);
  EXPECT_EQ(line.Draws()[3].rfind("files 1/1  3.0 MiB of 3.0 MiB", 0), 0u);
  EXPECT_EQ(line.Shown(), "");  // cleared at the end
  EXPECT_EQ(line.Problems(), std::vector<std::string>{});
  EXPECT_EQ(line.NewLines(), 0u);
}

// A terminal made narrower mid-build gets shorter lines at once, and the blanks that cover an
// earlier, longer line never pass its new width.
TEST_F(ProgressBarTest, FollowsTheTerminalsWidth) {
  const testing::VectorPathList list({"small", "large", "small", "missing"});
  TerminalLine line(m_columns);
  std::size_t shown = 0;
  const auto feed = [&] {
    line.Feed(m_out.str().substr(shown));
    shown = m_out.str().size();
  };
  {
    ProgressBar bar(
        m_out, list, m_folder.Path(), [this] { return m_columns; }, std::chrono::milliseconds(0));
    bar.SetMaximum(3);
    bar.SetProgress(0);
    feed();
    // Each redraw is ended by the next one, where the line it left is judged.
    for (const std::size_t columns : {40u, 24u, 60u, 12u}) {
      m_columns = columns;
      line.SetColumns(columns);
      bar.SetItemBytes(kMiB);
      feed();
      EXPECT_LT(line.Shown().size(), columns) << line.Shown();
    }
    bar.SetProgress(1);
    bar.SetProgress(2);
    bar.SetProgress(3);
  }
  feed();
  EXPECT_EQ(line.Problems(), std::vector<std::string>{});
  EXPECT_EQ(line.NewLines(), 0u);
  EXPECT_EQ(line.Shown(), "");
}

}  // namespace
}  // namespace tessor::cli
