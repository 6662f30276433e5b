#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "project/FileList.h"

namespace tessor {

// Whether a build would skip the listed file at path: nothing there, or a folder. One stat, as
// a build's step looks.
bool MissingOnDisk(const std::string& path);
// The rows of list whose files are missing on disk, in list order: one stat each, now. Relative
// entries name files below entryFolder, as for a build ("" is the working folder).
std::vector<std::int32_t> MissingRows(const FileList& list, const std::string& entryFolder);

// How many listed files above each row are missing on disk, which is how far that row's entry
// moves up in the package. Counting looks at the disk for every row, so it runs on a thread of
// its own, a chunk of rows at a time; the counts of the rows passed so far can be read at
// once, and a new count given meanwhile stops the old one at its next chunk. A count belongs
// to the list's revision it was started for: once the list moves on, it answers nothing until
// it is counted again.
class MissingRowCounts {
 public:
  using Clock = std::chrono::steady_clock;
  using MissingTest = std::function<bool(const std::string& path)>;

  // missing decides each row (on the counting thread); chunkRows is how many rows are counted
  // between two looks for a newer count.
  explicit MissingRowCounts(MissingTest missing = MissingOnDisk, std::int32_t chunkRows = 2048);
  ~MissingRowCounts();
  MissingRowCounts(const MissingRowCounts&) = delete;
  MissingRowCounts& operator=(const MissingRowCounts&) = delete;

  // Starts counting paths, the files the list names at revision, dropping any count before it.
  void Recount(std::vector<std::string> paths, std::uint64_t revision, Clock::time_point now);
  // True when the count now held is of revision and was started at or after since, or is still
  // under way: starting it again would only throw away the rows it has passed, and a count
  // that takes longer than the time asked for would never end.
  bool CountedSince(std::uint64_t revision, Clock::time_point since) const;
  // The missing rows above row, once the count of revision has passed them.
  std::optional<std::int32_t> MissingAbove(std::int32_t row, std::uint64_t revision) const;
  // The same, waiting at most wait for the count to pass them.
  std::optional<std::int32_t> WaitMissingAbove(std::int32_t row, std::uint64_t revision,
                                               Clock::duration wait) const;
  // The missing rows in list order, once the count of revision has passed every row.
  std::optional<std::vector<std::int32_t>> MissingRowsOf(std::uint64_t revision) const;
  // True while the count held is of revision and has rows left to pass: false once it is done,
  // given up, or overtaken by a count of another revision.
  bool CountingUnderWay(std::uint64_t revision) const;

 private:
  void Count();
  // Under m_mutex.
  std::optional<std::int32_t> Known(std::int32_t row, std::uint64_t revision) const;

  const MissingTest m_missing;
  const std::int32_t m_chunkRows;
  mutable std::mutex m_mutex;
  // Told when a count is asked for or stopping (to the thread), and when a chunk is done.
  std::condition_variable m_asked;
  mutable std::condition_variable m_progressed;
  // What the thread is to count next; taken by it.
  std::optional<std::vector<std::string>> m_pending;
  // Moves with every Recount, so the thread sees its work was overtaken.
  std::uint64_t m_generation = 0;
  std::optional<std::uint64_t> m_revision;
  Clock::time_point m_started = {};
  // m_missingBefore[i]: how many of rows 0 .. i - 1 are missing; one element per row counted,
  // plus the first.
  std::vector<std::int32_t> m_missingBefore;
  std::size_t m_rowCount = 0;
  // Set when the thread gave up the count held (out of memory), which then is under way no more.
  bool m_failed = false;
  bool m_stopping = false;
  // Last: started once everything it uses is there, joined first.
  std::thread m_thread;
};

}  // namespace tessor
