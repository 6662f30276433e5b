#pragma once

#include <QString>
#include <functional>
#include <string>

#include "project/FileList.h"
#include "project/MissingRowCounts.h"
#include "ui/base/Clock.h"

namespace tessor::ui {

// The place line of a file list row's tool tip: its row, and its entry in the package, which
// moves up by one for every listed file above it that is missing on disk (relative entries
// looked for where a build finds them). The row's own file is
// looked at when its tool tip opens; the missing rows above it come from a count kept on a
// thread of its own, counted again when the list has changed or the count is older than a
// second (the disk may have changed meanwhile). A tool tip waits a moment for a count in
// progress to pass its row, and otherwise says it is still being counted.
class EntryPlaceNotes {
 public:
  // The list must outlive the notes.
  explicit EntryPlaceNotes(const FileList& list, Clock clock = SteadyClock());

  // Where the list's relative entries are found, asked at every tool tip: the current
  // project's folder, which a load or a save may change. Unset, the working folder.
  void SetEntryFolder(std::function<std::string()> folder) { m_entryFolder = std::move(folder); }

  QString NoteFor(int row);

 private:
  const FileList& m_list;
  Clock m_clock;
  std::function<std::string()> m_entryFolder;
  // The folder of the count held, which counts again when it changes.
  std::string m_countedFolder;
  MissingRowCounts m_counts;
};

}  // namespace tessor::ui
