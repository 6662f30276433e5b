#include "cli/ProgressBar.h"

#include <sys/stat.h>

#include <cstdio>

namespace tessor::cli {
namespace {

// Redrawing on every small file would cost more than the files on a slow terminal.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

std::uint64_t SizeOnDisk(const PathList& list, std::int32_t index) {
  struct stat info {};
  if (index < 0 || index >= list.Count()) {
    return 0;
  }
  const std::string path = list.PathAt(index);
  if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
    return 0;
  }
  return static_cast<std::uint64_t>(info.st_size);
}

std::string Duration(double seconds) {
  const auto whole = static_cast<long long>(seconds + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
  return text;
}

}  // namespace

std::string HumanBytes(double bytes) {
  static const char* const kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB"};
  std::size_t unit = 0;
  while (bytes >= 1024.0 && unit + 1 < std::size(kUnits)) {
    bytes /= 1024.0;
    ++unit;
  }
  char text[32];
  std::snprintf(text, sizeof text, unit == 0 ? "%.0f %s" : "%.1f %s", bytes, kUnits[unit]);
  return text;
}

ProgressBar::ProgressBar(std::ostream& out, const PathList& list)
    : m_out(out), m_list(list), m_start(Clock::now()), m_lastDraw(m_start) {}

ProgressBar::~ProgressBar() {
  Clear();
}

void ProgressBar::SetMaximum(std::int32_t maximum) {
  m_items = maximum + 1;
  m_done = 0;
  m_doneBytes = 0;
  m_totalBytes = 0;
  for (std::int32_t i = 0; i < m_items; ++i) {
    m_totalBytes += SizeOnDisk(m_list, i);
  }
  m_start = Clock::now();
  Draw(m_start);
}

void ProgressBar::SetProgress(std::int32_t progress) {
  m_doneBytes += SizeOnDisk(m_list, progress);
  m_done = progress + 1;
  const Clock::time_point now = Clock::now();
  if (m_done >= m_items || now - m_lastDraw >= kRedrawInterval) {
    Draw(now);
  }
}

void ProgressBar::Draw(Clock::time_point now) {
  m_lastDraw = now;
  const double seconds = std::chrono::duration<double>(now - m_start).count();
  const double rate = seconds > 0 ? static_cast<double>(m_doneBytes) / seconds : 0.0;
  std::string line = "files " + std::to_string(m_done) + "/" + std::to_string(m_items) + "  " +
                     HumanBytes(static_cast<double>(m_doneBytes)) + " of " +
                     HumanBytes(static_cast<double>(m_totalBytes)) + "  " + HumanBytes(rate) +
                     "/s  left ";
  if (rate > 0 && m_totalBytes >= m_doneBytes) {
    line += Duration(static_cast<double>(m_totalBytes - m_doneBytes) / rate);
  } else {
    line += "--:--";
  }
  std::string padded = line;
  if (padded.size() < m_drawnWidth) {
    padded.append(m_drawnWidth - padded.size(), ' ');
  }
  m_out << '\r' << padded << std::flush;
  m_drawnWidth = line.size();
}

void ProgressBar::Clear() {
  if (m_drawnWidth == 0) {
    return;
  }
  m_out << '\r' << std::string(m_drawnWidth, ' ') << '\r' << std::flush;
  m_drawnWidth = 0;
}

}  // namespace tessor::cli
