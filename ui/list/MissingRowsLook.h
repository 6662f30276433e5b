#pragma once

#include <QTimer>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "project/FileList.h"
#include "project/MissingRowCounts.h"

namespace tessor::ui {

// The rows whose files are missing on disk, looked for off the window's thread: one stat per
// row holds a window of a hundred thousand rows for half a second. The looks run on the
// counting thread of a MissingRowCounts; the window asks now and then whether they are done,
// and hands the rows on only while the list is the one that was looked at (same revision, same
// entry folder). A list changed meanwhile is looked at again.
class MissingRowsLook {
 public:
  using Found = std::function<void(const std::vector<std::int32_t>& rows)>;
  using Failed = std::function<void()>;

  // The list must outlive the look. found is called on the window's thread once the rows are
  // known, failed when the look gave up (out of memory); missing decides each row.
  MissingRowsLook(const FileList& list, Found found, Failed failed,
                  MissingRowCounts::MissingTest missing = MissingOnDisk);

  // Where the list's relative entries are found, asked at every look. Unset, the working folder.
  void SetEntryFolder(std::function<std::string()> folder) { m_entryFolder = std::move(folder); }

  // Starts a look, unless one is under way already, which then stands for this one.
  void Start();
  bool Running() const noexcept { return m_looking.has_value(); }

 private:
  struct Looking {
    std::uint64_t revision;
    std::string folder;
  };

  void LookNow();
  void AskWhetherDone();
  Looking ListNow() const;

  const FileList& m_list;
  Found m_found;
  Failed m_failed;
  std::function<std::string()> m_entryFolder;
  std::optional<Looking> m_looking;
  QTimer m_asker;
  // Last: its thread stops before anything it reports to goes.
  MissingRowCounts m_counts;
};

}  // namespace tessor::ui
