#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "project/FileList.h"

namespace tessor {

// The list's paths as they last stood in a project file, loaded from it or saved into it, so
// that a window closing without a question can tell whether the list would be lost. Marks are
// not stored in a project file, so they never make a list unsaved.
class ListSavePoint {
 public:
  // The list now holds exactly paths, which a project file holds too.
  void Mark(const FileList& list, std::vector<std::string> paths);
  // The same with paths kept elsewhere too (a load's, which undo keeps as well).
  void Mark(const FileList& list, std::shared_ptr<const std::vector<std::string>> paths);

  // True when the list has entries and they differ, in content or order, from the paths last
  // marked (from an empty list when nothing was marked). An empty list has nothing to lose.
  bool Unsaved(const FileList& list) const;

 private:
  std::shared_ptr<const std::vector<std::string>> m_paths =
      std::make_shared<const std::vector<std::string>>();
  // The list's revision when marked: while it stays, nothing needs comparing.
  std::optional<std::uint64_t> m_revision;
};

}  // namespace tessor
