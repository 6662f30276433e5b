#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/format/PackageReader.h"

namespace tessor {

// One entry to write out: its number, and the project line it came from when it is to be
// written under that line's path (empty: written by its number).
struct EntryToExtract {
  std::size_t index = 0;
  std::string listedLine;
};

// What an extraction did: the paths written, in order, and one sentence for each entry that
// was written by its number instead of its listed path, or not written at all.
struct ExtractionOutcome {
  std::vector<std::string> written;
  std::vector<std::string> notes;
  bool stopped = false;
};

// Writes each entry below folder (created when missing), named by its listed path below
// projectFolder (ExtractedPathOf) or, when it has none, the path would leave the folder, or
// it is taken by an earlier entry, by its number (ExtractedName). Every file is written under a
// temporary name and renamed into place only when complete; an existing file is never
// replaced (that entry is noted and skipped). Folders on the way are opened without following
// symlinks. A record that cannot be inflated is noted and the rest go on. Once stopped returns
// true (asked between pieces) the entry in progress is dropped and nothing further is written.
// Throws EFCreateError when folder cannot be made or opened, EReadError when the package cannot
// be read, EWriteError when a file cannot be written.
ExtractionOutcome ExtractEntries(const PackageReader& reader,
                                 const std::vector<EntryToExtract>& entries,
                                 const std::string& projectFolder, const std::string& folder,
                                 const std::function<bool()>& stopped = {});

}  // namespace tessor
