#include "project/FileList.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <stdexcept>
#include <utility>

#include "core/base/Errors.h"

namespace tessor {

FileList::FileList(std::int32_t maxEntries) : m_maxEntries(maxEntries) {}

std::int32_t FileList::Count() const {
  return static_cast<std::int32_t>(m_entries.size() - (m_gapEnd - m_gapBegin));
}

std::string FileList::PathAt(std::int32_t index) const {
  if (index < 0 || index >= Count()) {
    throw EStringListError(ListIndexOutOfBoundsMessage(index));
  }
  return At(index).path;
}

void FileList::CheckListIndex(std::int32_t index) const {
  if (index < 0 || index >= Count()) {
    throw EListError(ListIndexOutOfBoundsMessage(index));
  }
}

bool FileList::IsChecked(std::int32_t index) const {
  CheckListIndex(index);
  return At(index).checked;
}

void FileList::SetChecked(std::int32_t index, bool checked) {
  CheckListIndex(index);
  Entry& entry = At(index);
  if (entry.checked != checked) {
    entry.checked = checked;
    Notify(&FileListObserver::OnMarkChanged, index);
  }
}

void FileList::ToggleChecked(std::int32_t index) {
  if (index >= 0 && index < Count()) {
    SetChecked(index, !IsChecked(index));
  }
}

std::vector<FileList::Entry> FileList::CopyFitting(const std::vector<std::string>& paths) {
  const auto room = static_cast<std::size_t>(std::max(m_maxEntries - Count(), 0));
  const std::size_t fitting = std::min(paths.size(), room);
  // Copy first, then move in: a copy that runs out of memory leaves the list untouched, and
  // moving strings into reserved room cannot fail.
  std::vector<Entry> added;
  try {
    added.reserve(fitting);
    for (std::size_t i = 0; i < fitting; ++i) {
      added.push_back(Entry{paths[i], false});
    }
    m_entries.reserve(m_entries.size() + fitting);
  } catch (const std::bad_alloc&) {
    throw EOutOfResources(kInsertLineMessage);
  } catch (const std::length_error&) {
    throw EOutOfResources(kInsertLineMessage);
  }
  return added;
}

void FileList::AddPaths(const std::vector<std::string>& paths) {
  ++m_revision;
  const std::int32_t first = Count();
  std::vector<Entry> added = CopyFitting(paths);
  if (!added.empty()) {
    const std::int32_t last = first + static_cast<std::int32_t>(added.size()) - 1;
    Notify(&FileListObserver::OnEntriesAboutToBeInserted, first, last);
    std::move(added.begin(), added.end(), std::back_inserter(m_entries));
    Notify(&FileListObserver::OnEntriesInserted, first, last);
  }
  if (added.size() < paths.size()) {
    throw EOutOfResources(kInsertLineMessage);
  }
}

void FileList::DeleteChecked() {
  // Erasing each run from the vector would move the tail once per run: quadratic when every
  // second entry is checked. Instead one pass from the last entry to the first moves each kept
  // entry to just before the kept entries that follow it; between the entries not yet visited
  // and the kept ones lies a gap that positions skip. A run of checked entries is removed by
  // widening the gap over it, so the list changes at once by the whole run, at the positions
  // it held before the call, and Count() and PathAt() agree with every range told so far.
  // Closing the gap at the end moves each kept entry once more.
  ++m_revision;
  struct CloseGapOnExit {
    FileList& list;
    ~CloseGapOnExit() { list.CloseGap(); }
  } closeGap{*this};
  // The entries not yet visited are the slots below m_gapBegin.
  m_gapBegin = m_entries.size();
  m_gapEnd = m_gapBegin;
  while (m_gapBegin > 0) {
    const std::size_t visited = m_gapBegin - 1;
    if (!m_entries[visited].checked) {
      --m_gapEnd;
      if (m_gapEnd != visited) {
        m_entries[m_gapEnd] = std::move(m_entries[visited]);
      }
      m_gapBegin = visited;
      continue;
    }
    std::size_t runBegin = visited;
    while (runBegin > 0 && m_entries[runBegin - 1].checked) {
      --runBegin;
    }
    const auto first = static_cast<std::int32_t>(runBegin);
    const auto last = static_cast<std::int32_t>(visited);
    Notify(&FileListObserver::OnEntriesAboutToBeRemoved, first, last);
    m_gapBegin = runBegin;
    Notify(&FileListObserver::OnEntriesRemoved, first, last);
  }
}

void FileList::CloseGap() noexcept {
  if (m_gapBegin != m_gapEnd) {
    const auto gapBegin = static_cast<std::ptrdiff_t>(m_gapBegin);
    const auto gapEnd = static_cast<std::ptrdiff_t>(m_gapEnd);
    auto tail =
        std::move(m_entries.begin() + gapEnd, m_entries.end(), m_entries.begin() + gapBegin);
    m_entries.erase(tail, m_entries.end());
  }
  m_gapBegin = 0;
  m_gapEnd = 0;
}

void FileList::SetAllChecked(bool checked) {
  for (std::int32_t i = 0; i < Count(); ++i) {
    SetChecked(i, checked);
  }
}

void FileList::Clear() {
  ++m_revision;
  Notify(&FileListObserver::OnListAboutToBeReset);
  m_entries.clear();
  Notify(&FileListObserver::OnListReset);
}

std::vector<std::string> FileList::Paths() const {
  std::vector<std::string> paths;
  paths.reserve(static_cast<std::size_t>(Count()));
  for (std::int32_t i = 0; i < Count(); ++i) {
    paths.push_back(At(i).path);
  }
  return paths;
}

std::vector<bool> FileList::Marks() const {
  std::vector<bool> marks;
  marks.reserve(static_cast<std::size_t>(Count()));
  for (std::int32_t i = 0; i < Count(); ++i) {
    marks.push_back(At(i).checked);
  }
  return marks;
}

void FileList::ReplaceEntries(const std::vector<std::string>& paths,
                              const std::vector<bool>& marks) {
  ++m_revision;
  Notify(&FileListObserver::OnListAboutToBeReset);
  // The view repaints once, also when the list runs out of room part-way.
  struct ResetOnExit {
    FileList& list;
    ~ResetOnExit() { list.Notify(&FileListObserver::OnListReset); }
  } reset{*this};
  m_entries.clear();
  std::vector<Entry> added = CopyFitting(paths);
  for (std::size_t i = 0; i < added.size() && i < marks.size(); ++i) {
    added[i].checked = marks[i];
  }
  std::move(added.begin(), added.end(), std::back_inserter(m_entries));
  if (added.size() < paths.size()) {
    throw EOutOfResources(kInsertLineMessage);
  }
}

void FileList::ReplacePaths(const std::vector<std::string>& paths) {
  ReplaceEntries(paths, {});
}

}  // namespace tessor
