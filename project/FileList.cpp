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
  return static_cast<std::int32_t>(m_entries.size() - (m_gapEnd - m_gapBegin) + PassedCount());
}

std::string FileList::PathAt(std::int32_t index) const {
  return PathRef(index);
}

const std::string& FileList::PathRef(std::int32_t index) const {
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
  InsertPaths(Count(), paths);
}

void FileList::InsertPaths(std::int32_t position, const std::vector<std::string>& paths) {
  if (position < 0 || position > Count()) {
    throw EListError(ListIndexOutOfBoundsMessage(position));
  }
  ++m_revision;
  std::vector<Entry> added = CopyFitting(paths);
  if (!added.empty()) {
    const std::int32_t last = position + static_cast<std::int32_t>(added.size()) - 1;
    Notify(&FileListObserver::OnEntriesAboutToBeInserted, position, last);
    // The room is reserved, so this moves strings and cannot fail.
    m_entries.insert(m_entries.begin() + position, std::make_move_iterator(added.begin()),
                     std::make_move_iterator(added.end()));
    Notify(&FileListObserver::OnEntriesInserted, position, last);
  }
  if (added.size() < paths.size()) {
    throw EOutOfResources(kInsertLineMessage);
  }
}

void FileList::CheckMovePositions(const std::vector<std::int32_t>& positions) const {
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const std::int32_t position = positions[i];
    if (position < 0 || position >= Count() || (i > 0 && position <= positions[i - 1])) {
      throw EListError(ListIndexOutOfBoundsMessage(position));
    }
  }
}

void FileList::MoveEntries(const std::vector<std::int32_t>& from,
                           const std::vector<std::int32_t>& to) {
  CheckMovePositions(from);
  CheckMovePositions(to);
  if (from.size() != to.size()) {
    throw EListError(ListIndexOutOfBoundsMessage(static_cast<long long>(to.size())));
  }
  if (from == to) {
    return;
  }
  // The final list is built from the front: each position takes the next moved entry when it
  // is one of to, the next staying entry otherwise. Entries of the other kind met on the way
  // are passed over into m_passed (they keep their positions), so each entry is moved at most
  // twice and the next wanted one is either the first passed over or the next unvisited one.
  const std::size_t count = m_entries.size();
  std::vector<bool> moving;
  std::vector<bool> endsMoving;
  try {
    moving.assign(count, false);
    endsMoving.assign(count, false);
    m_passed.reserve(count);
  } catch (const std::bad_alloc&) {
    throw EOutOfResources(kOutOfMemoryMessage);
  }
  for (std::size_t i = 0; i < from.size(); ++i) {
    moving[static_cast<std::size_t>(from[i])] = true;
    endsMoving[static_cast<std::size_t>(to[i])] = true;
  }
  const auto runs = [](const std::vector<std::int32_t>& positions) {
    std::size_t runCount = 0;
    for (std::size_t i = 0; i < positions.size(); ++i) {
      runCount += i == 0 || positions[i] != positions[i - 1] + 1 ? 1 : 0;
    }
    return runCount;
  };
  const bool tellEachRun = std::max(runs(from), runs(to)) <= kMostRunsToldOneByOne;
  ++m_revision;
  if (!tellEachRun) {
    Notify(&FileListObserver::OnEntriesAboutToBeReordered);
  }
  struct TellReorderOnExit {
    FileList& list;
    bool tell;
    const std::vector<std::int32_t>& from;
    const std::vector<std::int32_t>& to;
    ~TellReorderOnExit() {
      if (tell) {
        list.Notify(&FileListObserver::OnEntriesReordered, from, to);
      }
    }
  } tellReorder{*this, !tellEachRun, from, to};
  struct ReturnPassedOnExit {
    FileList& list;
    ~ReturnPassedOnExit() { list.ReturnPassed(); }
  } returnPassed{*this};
  bool passedAreMoving = false;
  while (m_gapBegin < count) {
    const bool wantMoving = endsMoving[m_gapBegin];
    if (PassedCount() > 0 && passedAreMoving == wantMoving) {
      // The wanted entry already stands here, the first of those passed over.
      m_entries[m_gapBegin++] = std::move(m_passed[m_passedHead++]);
      continue;
    }
    // Whatever stands before the next unvisited entry of the wanted kind is of the other kind.
    while (moving[m_gapEnd] != wantMoving) {
      m_passed.push_back(std::move(m_entries[m_gapEnd++]));
      passedAreMoving = !wantMoving;
    }
    const std::size_t source = m_gapEnd;
    if (source == m_gapBegin) {
      ++m_gapBegin;
      ++m_gapEnd;
      continue;
    }
    std::size_t run = 1;
    while (source + run < count && moving[source + run] == wantMoving &&
           endsMoving[m_gapBegin + run] == wantMoving) {
      ++run;
    }
    const auto first = static_cast<std::int32_t>(source);
    const auto last = static_cast<std::int32_t>(source + run - 1);
    const auto destination = static_cast<std::int32_t>(m_gapBegin);
    if (tellEachRun) {
      Notify(&FileListObserver::OnEntriesAboutToBeMoved, first, last, destination);
    }
    // Upwards over the gap; where the run is longer than the gap it overlaps itself, which a
    // front-to-back move allows.
    std::move(m_entries.begin() + static_cast<std::ptrdiff_t>(source),
              m_entries.begin() + static_cast<std::ptrdiff_t>(source + run),
              m_entries.begin() + static_cast<std::ptrdiff_t>(m_gapBegin));
    m_gapBegin += run;
    m_gapEnd = source + run;
    if (tellEachRun) {
      Notify(&FileListObserver::OnEntriesMoved, first, last, destination);
    }
  }
}

void FileList::ReturnPassed() noexcept {
  std::move(m_passed.begin() + static_cast<std::ptrdiff_t>(m_passedHead), m_passed.end(),
            m_entries.begin() + static_cast<std::ptrdiff_t>(m_gapBegin));
  // The room is given back: 100,000 entries would keep megabytes for the next move.
  std::vector<Entry>().swap(m_passed);
  m_passedHead = 0;
  m_gapBegin = 0;
  m_gapEnd = 0;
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

std::optional<FileList::PreparedEntries> FileList::PrepareEntries(
    const std::vector<std::string>& paths, const std::atomic<bool>* stop) {
  // Often enough that a stop is honoured within milliseconds.
  constexpr std::size_t kEntriesBetweenLooks = 64 * 1024;
  PreparedEntries prepared;
  try {
    prepared.m_entries.reserve(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) {
      if (stop != nullptr && i % kEntriesBetweenLooks == 0 && stop->load()) {
        return std::nullopt;
      }
      prepared.m_entries.push_back(Entry{paths[i], false});
    }
  } catch (const std::bad_alloc&) {
    throw EOutOfResources(kInsertLineMessage);
  } catch (const std::length_error&) {
    throw EOutOfResources(kInsertLineMessage);
  }
  return prepared;
}

FileList::PreparedEntries FileList::ReplacePaths(PreparedEntries entries) {
  const auto fitting = static_cast<std::size_t>(std::max(m_maxEntries, 0));
  const bool tooMany = entries.m_entries.size() > fitting;
  if (tooMany) {
    // Erasing from the end moves nothing and cannot fail.
    entries.m_entries.erase(entries.m_entries.begin() + static_cast<std::ptrdiff_t>(fitting),
                            entries.m_entries.end());
  }
  ++m_revision;
  Notify(&FileListObserver::OnListAboutToBeReset);
  m_entries.swap(entries.m_entries);
  Notify(&FileListObserver::OnListReset);
  if (tooMany) {
    throw EOutOfResources(kInsertLineMessage);
  }
  return entries;
}

}  // namespace tessor
