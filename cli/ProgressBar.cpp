#include "cli/ProgressBar.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <utility>

#include "core/source/SourcePath.h"

namespace tessor::cli {
namespace {

constexpr std::size_t kDefaultColumns = 80;
// Understood by every terminal since the VT100.
constexpr const char* kEraseToEndOfLine = "\x1b[K";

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

std::string ProgressText(const ProgressFigures& figures, std::size_t columns) {
  const double rate =
      figures.seconds > 0 ? static_cast<double>(figures.bytesDone) / figures.seconds : 0.0;
  const std::string files = std::to_string(figures.filesDone) + "/" + std::to_string(figures.files);
  const std::string done = HumanBytes(static_cast<double>(figures.bytesDone));
  const std::string all = HumanBytes(static_cast<double>(figures.bytes));
  const std::string speed = HumanBytes(rate) + "/s";
  const std::string left =
      rate > 0 && figures.bytes >= figures.bytesDone
          ? Duration(static_cast<double>(figures.bytes - figures.bytesDone) / rate)
          : "--:--";
  // From the fullest to the barest; the first that fits is drawn.
  const std::string forms[] = {
      "files " + files + "  " + done + " of " + all + "  " + speed + "  left " + left,
      files + " " + done + "/" + all + " " + speed + " " + left,
      done + "/" + all + " " + speed + " " + left,
      done + "/" + all + " " + left,
      done + "/" + all,
  };
  // A line as wide as the terminal leaves the cursor past its last column, where some
  // terminals have already wrapped: one column stays free.
  const std::size_t room = columns > 1 ? columns - 1 : 1;
  for (const std::string& form : forms) {
    if (form.size() <= room) {
      return form;
    }
  }
  return forms[std::size(forms) - 1].substr(0, room);
}

ProgressBar::ProgressBar(std::ostream& out, const PathList& list, std::string sourceFolder,
                         std::function<std::size_t()> columns,
                         std::chrono::milliseconds redrawInterval)
    : m_out(out),
      m_list(list),
      m_sourceFolder(std::move(sourceFolder)),
      m_columns(std::move(columns)),
      m_redrawInterval(redrawInterval),
      m_start(Clock::now()),
      m_lastDraw(m_start) {}

ProgressBar::~ProgressBar() {
  Clear();
}

std::uint64_t ProgressBar::SizeOnDisk(std::int32_t index) const {
  struct stat info {};
  if (index < 0 || index >= m_list.Count()) {
    return 0;
  }
  const std::string path = SourcePathOf(m_list.PathAt(index), m_sourceFolder);
  if (::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
    return 0;
  }
  return static_cast<std::uint64_t>(info.st_size);
}

std::size_t ProgressBar::Columns() const {
  const std::size_t columns = m_columns ? m_columns() : kDefaultColumns;
  return columns == 0 ? kDefaultColumns : columns;
}

void ProgressBar::SetMaximum(std::int32_t maximum) {
  m_items = maximum + 1;
  m_done = 0;
  m_doneBytes = 0;
  m_itemBytes = 0;
  m_totalBytes = 0;
  for (std::int32_t i = 0; i < m_items; ++i) {
    m_totalBytes += SizeOnDisk(i);
  }
  m_start = Clock::now();
  Draw(m_start);
}

void ProgressBar::SetProgress(std::int32_t progress) {
  m_doneBytes += SizeOnDisk(progress);
  m_itemBytes = 0;
  m_done = progress + 1;
  const Clock::time_point now = Clock::now();
  if (m_done >= m_items || now - m_lastDraw >= m_redrawInterval) {
    Draw(now);
  }
}

void ProgressBar::SetItemBytes(std::uint64_t bytes) {
  m_itemBytes = bytes;
  const Clock::time_point now = Clock::now();
  if (now - m_lastDraw >= m_redrawInterval) {
    Draw(now);
  }
}

void ProgressBar::Draw(Clock::time_point now) {
  m_lastDraw = now;
  ProgressFigures figures;
  figures.filesDone = m_done;
  figures.files = m_items;
  // A file that grew since it was measured must not show more done than there is.
  figures.bytesDone = std::min(m_doneBytes + m_itemBytes, std::max(m_totalBytes, m_doneBytes));
  figures.bytes = m_totalBytes;
  figures.seconds = std::chrono::duration<double>(now - m_start).count();
  // Erased to the end of the line after the text, rather than covered with blanks: after the
  // terminal was made narrower, blanks as wide as the old line would wrap.
  m_out << '\r' << ProgressText(figures, Columns()) << kEraseToEndOfLine << std::flush;
  m_drawn = true;
}

void ProgressBar::Clear() {
  if (!m_drawn) {
    return;
  }
  m_out << '\r' << kEraseToEndOfLine << std::flush;
  m_drawn = false;
}

}  // namespace tessor::cli
