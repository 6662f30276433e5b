#include "ui/list/EntryPlaceNotes.h"

#include <chrono>
#include <utility>

#include "core/source/SourcePath.h"
#include "project/EntryPlaceText.h"
#include "project/ProjectEntries.h"

namespace tessor::ui {
namespace {

using namespace std::chrono_literals;

// How long a count stands for the disk as it is: files come and go behind the list's back,
// and nothing tells the window.
constexpr auto kCountLife = 1s;
// How long a tool tip waits for a count in progress: below what a user notices, and enough
// for a count of a few thousand rows.
constexpr auto kTipWait = 50ms;

}  // namespace

EntryPlaceNotes::EntryPlaceNotes(const FileList& list, Clock clock)
    : m_list(list), m_clock(std::move(clock)) {}

QString EntryPlaceNotes::NoteFor(int row) {
  if (row < 0 || row >= m_list.Count()) {
    return {};
  }
  const std::uint64_t revision = m_list.Revision().value_or(0);
  const SteadyTime now = m_clock();
  std::string folder = m_entryFolder ? m_entryFolder() : std::string();
  if (folder != m_countedFolder || !m_counts.CountedSince(revision, now - kCountLife)) {
    m_counts.Recount(EntryFiles(m_list.Paths(), folder), revision, now);
    m_countedFolder = folder;
  }
  const bool missing = MissingOnDisk(SourcePathOf(m_list.PathAt(row), folder));
  const std::optional<std::int32_t> above =
      missing ? std::nullopt : m_counts.WaitMissingAbove(row, revision, kTipWait);
  return QString::fromStdString(EntryPlaceText(row, m_list.Count(), missing, above));
}

}  // namespace tessor::ui
