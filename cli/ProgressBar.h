#pragma once

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

#include "core/PathList.h"

namespace tessor::cli {

// One line on a terminal, redrawn in place: files done of all, bytes done, throughput and the
// time left. The byte counts come from the files' sizes on disk, looked up as the build passes
// each item, so the bar costs no reading of its own.
class ProgressBar {
 public:
  using Clock = std::chrono::steady_clock;

  ProgressBar(std::ostream& out, const PathList& list);
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;
  // Clears the line if anything was drawn.
  ~ProgressBar();

  void SetMaximum(std::int32_t maximum);
  void SetProgress(std::int32_t progress);
  // Removes the line, so that what follows starts on a clean one.
  void Clear();

 private:
  void Draw(Clock::time_point now);

  std::ostream& m_out;
  const PathList& m_list;
  std::int32_t m_items = 0;
  std::int32_t m_done = 0;
  std::uint64_t m_totalBytes = 0;
  std::uint64_t m_doneBytes = 0;
  Clock::time_point m_start;
  Clock::time_point m_lastDraw;
  std::size_t m_drawnWidth = 0;
};

// "12.3 MiB" and the like, for a byte count.
std::string HumanBytes(double bytes);

}  // namespace tessor::cli
