#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "core/packaging/PathList.h"

namespace tessor::cli {

// What the progress line shows at one moment.
struct ProgressFigures {
  std::int32_t filesDone = 0;
  std::int32_t files = 0;
  std::uint64_t bytesDone = 0;
  std::uint64_t bytes = 0;
  double seconds = 0;  // since the first item began
};

// The progress line for a terminal of the given width: files done of all, bytes done of all,
// throughput and the time left, shortened (labels first, then the file count, the throughput
// and the time left) so that it stays shorter than the width and the terminal never wraps it.
std::string ProgressText(const ProgressFigures& figures, std::size_t columns);

// One line on a terminal, redrawn in place. The byte counts come from the files' sizes on disk,
// looked up as the build passes each item, and from the bytes of the current item read so far,
// so the line moves during one long file.
class ProgressBar {
 public:
  using Clock = std::chrono::steady_clock;

  // Redrawing on every small file would cost more than the files on a slow terminal.
  static constexpr std::chrono::milliseconds kRedrawInterval{100};

  // Relative entries of the list are found below sourceFolder, as the build finds them.
  // columns gives the terminal's width now; it is asked before each draw. Between two draws
  // at least redrawInterval passes, except for the first and the last.
  ProgressBar(std::ostream& out, const PathList& list, std::string sourceFolder,
              std::function<std::size_t()> columns,
              std::chrono::milliseconds redrawInterval = kRedrawInterval);
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;
  // Clears the line if anything was drawn.
  ~ProgressBar();

  void SetMaximum(std::int32_t maximum);
  void SetProgress(std::int32_t progress);
  // How many bytes of the item after the last one done are read so far.
  void SetItemBytes(std::uint64_t bytes);
  // Removes the line, so that what follows starts on a clean one.
  void Clear();

 private:
  std::uint64_t SizeOnDisk(std::int32_t index) const;
  std::size_t Columns() const;
  void Draw(Clock::time_point now);

  std::ostream& m_out;
  const PathList& m_list;
  std::string m_sourceFolder;
  std::function<std::size_t()> m_columns;
  std::chrono::milliseconds m_redrawInterval;
  std::int32_t m_items = 0;
  std::int32_t m_done = 0;
  std::uint64_t m_totalBytes = 0;
  std::uint64_t m_doneBytes = 0;
  std::uint64_t m_itemBytes = 0;
  Clock::time_point m_start;
  Clock::time_point m_lastDraw;
  bool m_drawn = false;
};

// "12.3 MiB" and the like, for a byte count.
std::string HumanBytes(double bytes);

}  // namespace tessor::cli
