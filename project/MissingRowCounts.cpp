/*
 * Finds which listed files are absent from disk, either in one blocking pass (MissingRows) or on a
 * background thread. Recount hands the thread a set of paths; Count tests them in chunks without
 * the lock and appends running totals to m_missingBefore under it. The query methods read those
 * totals under the same mutex and compare the revision, so a caller never gets a number belonging
 * to another state of the list.
 */
#include "project/MissingRowCounts.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "core/source/SourcePath.h"

namespace tessor {

bool MissingOnDisk(const std::string& path) {
  struct stat info {};
  // stat follows symbolic links, so a dangling link and a link to a folder both count as missing,
  // as does a path that stat fails on for another reason.
  return ::stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode);
}

std::vector<std::int32_t> MissingRows(const FileList& list, const std::string& entryFolder) {
  std::vector<std::int32_t> rows;
  const std::int32_t count = list.Count();
  for (std::int32_t row = 0; row < count; ++row) {
    if (MissingOnDisk(SourcePathOf(list.PathAt(row), entryFolder))) {
      rows.push_back(row);
    }
  }
  return rows;
}

MissingRowCounts::MissingRowCounts(MissingTest missing, std::int32_t chunkRows)
    : m_missing(std::move(missing)),
      m_chunkRows(std::max<std::int32_t>(1, chunkRows)),
      m_thread([this] { Count(); }) {}

MissingRowCounts::~MissingRowCounts() {
  {
    const std::lock_guard lock(m_mutex);
    // Set under the lock so the thread cannot test its wait condition, miss the change and then
    // sleep through the notification. The join below still waits for the chunk being tested to
    // end.
    m_stopping = true;
  }
  m_asked.notify_one();
  m_thread.join();
}

void MissingRowCounts::Recount(std::vector<std::string> paths, std::uint64_t revision,
                               Clock::time_point now) {
  // Allocated before the lock: if memory runs out here, the count held stays as it was, since what
  // follows only moves and assigns.
  std::vector<std::int32_t> first = {0};
  {
    const std::lock_guard lock(m_mutex);
    m_rowCount = paths.size();
    m_failed = false;
    m_pending = std::move(paths);
    // A recount of the same revision must overtake the old one too, which comparing revisions
    // alone would not show.
    ++m_generation;
    m_revision = revision;
    m_started = now;
    m_missingBefore = std::move(first);
  }
  m_asked.notify_one();
  // Wakes those waiting for an older revision, so they return at once instead of sitting out their
  // time.
  m_progressed.notify_all();
}

bool MissingRowCounts::CountedSince(std::uint64_t revision, Clock::time_point since) const {
  const std::lock_guard lock(m_mutex);
  // The totals start with one element and gain one per row, so 3 rows are done at size 4; an empty
  // list is done from the start.
  const bool underWay = !m_failed && m_missingBefore.size() <= m_rowCount;
  return m_revision == revision && (m_started >= since || underWay);
}

std::optional<std::int32_t> MissingRowCounts::Known(std::int32_t row,
                                                    std::uint64_t revision) const {
  if (m_revision != revision || row < 0 || static_cast<std::size_t>(row) >= m_rowCount ||
      static_cast<std::size_t>(row) >= m_missingBefore.size()) {
    return std::nullopt;
  }
  return m_missingBefore[static_cast<std::size_t>(row)];
}

std::optional<std::int32_t> MissingRowCounts::MissingAbove(std::int32_t row,
                                                           std::uint64_t revision) const {
  const std::lock_guard lock(m_mutex);
  return Known(row, revision);
}

std::optional<std::int32_t> MissingRowCounts::WaitMissingAbove(std::int32_t row,
                                                               std::uint64_t revision,
                                                               Clock::duration wait) const {
  std::unique_lock lock(m_mutex);
  m_progressed.wait_for(lock, wait,
                        [&] { return m_revision != revision || Known(row, revision).has_value(); });
  return Known(row, revision);
}

std::optional<std::vector<std::int32_t>> MissingRowCounts::MissingRowsOf(
    std::uint64_t revision) const {
  const std::lock_guard lock(m_mutex);
  if (m_revision != revision || m_missingBefore.size() <= m_rowCount) {
    return std::nullopt;
  }
  std::vector<std::int32_t> rows;
  for (std::size_t row = 0; row < m_rowCount; ++row) {
    // A total that rises across a row marks that row as missing: totals 0, 0, 1, 1 for three rows
    // give row 1 alone.
    if (m_missingBefore[row + 1] > m_missingBefore[row]) {
      rows.push_back(static_cast<std::int32_t>(row));
    }
  }
  return rows;
}

bool MissingRowCounts::CountingUnderWay(std::uint64_t revision) const {
  const std::lock_guard lock(m_mutex);
  return m_revision == revision && !m_failed && m_missingBefore.size() <= m_rowCount;
}

void MissingRowCounts::Count() {
  std::unique_lock lock(m_mutex);
  while (true) {
    m_asked.wait(lock, [this] { return m_stopping || m_pending.has_value(); });
    if (m_stopping) {
      return;
    }
    const std::vector<std::string> paths = std::move(*m_pending);
    // Without the reset the wait above would find a value again and count the emptied paths.
    m_pending.reset();
    const std::uint64_t generation = m_generation;
    std::int32_t missing = 0;
    std::size_t row = 0;
    // The disk is looked at without the lock, so the window's questions never wait for it.
    while (row < paths.size()) {
      const std::size_t end = std::min(paths.size(), row + static_cast<std::size_t>(m_chunkRows));
      lock.unlock();
      std::vector<std::int32_t> chunk;
      bool failed = false;
      try {
        chunk.reserve(end - row);
        for (std::size_t i = row; i < end; ++i) {
          // The total carries on from chunk to chunk: missing, present, missing in chunks of two
          // gives 1, 1 and then 2.
          missing += m_missing(paths[i]) ? 1 : 0;
          chunk.push_back(missing);
        }
      } catch (...) {
        // Out of memory, or a test that failed: the count stays unfinished, and rows past it
        // show as still being counted until the next count.
        failed = true;
      }
      lock.lock();
      // The totals may already belong to a newer count, so this chunk is dropped rather than
      // appended to them. The outer loop then returns or takes up the pending paths.
      if (m_stopping || m_generation != generation) {
        break;
      }
      try {
        if (!failed) {
          m_missingBefore.insert(m_missingBefore.end(), chunk.begin(), chunk.end());
        }
      } catch (...) {
        failed = true;
      }
      if (failed) {
        m_failed = true;
        break;
      }
      row = end;
      m_progressed.notify_all();
    }
  }
}

}  // namespace tessor
