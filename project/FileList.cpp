#include "project/FileList.h"

#include <algorithm>
#include <iterator>
#include <new>
#include <stdexcept>
#include <utility>

#include "core/Errors.h"

namespace tessor {

FileList::FileList(std::int32_t maxEntries) : m_maxEntries(maxEntries) {}

std::int32_t FileList::Count() const {
  return static_cast<std::int32_t>(m_entries.size());
}

std::string FileList::PathAt(std::int32_t index) const {
  if (index < 0 || index >= Count()) {
    throw EStringListError(ListIndexOutOfBoundsMessage(index));
  }
  return m_entries[static_cast<std::size_t>(index)].path;
}

void FileList::CheckListIndex(std::int32_t index) const {
  if (index < 0 || index >= Count()) {
    throw EListError(ListIndexOutOfBoundsMessage(index));
  }
}

bool FileList::IsChecked(std::int32_t index) const {
  CheckListIndex(index);
  return m_entries[static_cast<std::size_t>(index)].checked;
}

void FileList::SetChecked(std::int32_t index, bool checked) {
  CheckListIndex(index);
  Entry& entry = m_entries[static_cast<std::size_t>(index)];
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
  // Each run of checked entries goes as one range, from the last run to the first, so the
  // positions of the runs still to come stay valid.
  std::int32_t i = Count() - 1;
  while (i >= 0) {
    if (!m_entries[static_cast<std::size_t>(i)].checked) {
      --i;
      continue;
    }
    const std::int32_t last = i;
    while (i >= 0 && m_entries[static_cast<std::size_t>(i)].checked) {
      --i;
    }
    const std::int32_t first = i + 1;
    Notify(&FileListObserver::OnEntriesAboutToBeRemoved, first, last);
    m_entries.erase(m_entries.begin() + first, m_entries.begin() + last + 1);
    Notify(&FileListObserver::OnEntriesRemoved, first, last);
  }
}

void FileList::SetAllChecked(bool checked) {
  for (std::int32_t i = 0; i < Count(); ++i) {
    SetChecked(i, checked);
  }
}

void FileList::Clear() {
  Notify(&FileListObserver::OnListAboutToBeReset);
  m_entries.clear();
  Notify(&FileListObserver::OnListReset);
}

std::vector<std::string> FileList::Paths() const {
  std::vector<std::string> paths;
  paths.reserve(m_entries.size());
  for (const Entry& entry : m_entries) {
    paths.push_back(entry.path);
  }
  return paths;
}

void FileList::ReplacePaths(const std::vector<std::string>& paths) {
  Notify(&FileListObserver::OnListAboutToBeReset);
  // The view repaints once, also when the list runs out of room part-way.
  struct ResetOnExit {
    FileList& list;
    ~ResetOnExit() { list.Notify(&FileListObserver::OnListReset); }
  } reset{*this};
  m_entries.clear();
  std::vector<Entry> added = CopyFitting(paths);
  std::move(added.begin(), added.end(), std::back_inserter(m_entries));
  if (added.size() < paths.size()) {
    throw EOutOfResources(kInsertLineMessage);
  }
}

}  // namespace tessor
