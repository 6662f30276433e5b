#include "project/FileList.h"

#include <new>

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
    if (m_observer != nullptr) {
      m_observer->OnMarkChanged(index);
    }
  }
}

void FileList::ToggleChecked(std::int32_t index) {
  if (index >= 0 && index < Count()) {
    SetChecked(index, !IsChecked(index));
  }
}

void FileList::Append(const std::string& path) {
  if (Count() >= m_maxEntries) {
    throw EOutOfResources(kInsertLineMessage);
  }
  try {
    m_entries.push_back(Entry{path, false});
  } catch (const std::bad_alloc&) {
    throw EOutOfResources(kInsertLineMessage);
  }
}

void FileList::AddPaths(const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    Append(path);
    if (m_observer != nullptr) {
      m_observer->OnEntriesInserted(Count() - 1, 1);
    }
  }
}

void FileList::DeleteChecked() {
  for (std::int32_t i = Count() - 1; i >= 0; --i) {
    if (m_entries[static_cast<std::size_t>(i)].checked) {
      m_entries.erase(m_entries.begin() + i);
      if (m_observer != nullptr) {
        m_observer->OnEntriesRemoved(i, 1);
      }
    }
  }
}

void FileList::SetAllChecked(bool checked) {
  for (std::int32_t i = 0; i < Count(); ++i) {
    SetChecked(i, checked);
  }
}

void FileList::Clear() {
  m_entries.clear();
  if (m_observer != nullptr) {
    m_observer->OnListReset();
  }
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
  m_entries.clear();
  // The view repaints once, also when the list runs out of room part-way.
  struct ResetOnExit {
    FileListObserver* observer;
    ~ResetOnExit() {
      if (observer != nullptr) {
        observer->OnListReset();
      }
    }
  } reset{m_observer};
  for (const std::string& path : paths) {
    Append(path);
  }
}

}  // namespace tessor
