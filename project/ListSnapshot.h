#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "project/FileList.h"

namespace tessor {

// The list's entries, their marks and the current project at one moment, as undo keeps them.
// While the list's paths stay the same (only marks change), a snapshot shares its paths with
// the one taken before it, so a long run of mark changes over 100,000 entries holds one copy of
// the paths.
class ListSnapshot {
 public:
  // previous, when given, must have been taken of the same list.
  static ListSnapshot Take(const FileList& list, std::string currentProject,
                           const ListSnapshot* previous = nullptr);
  // The list as a load has just left it: paths must be the list's paths, as the load read
  // them, every entry unchecked; they are shared, not copied.
  static ListSnapshot OfLoadedList(const FileList& list,
                                   std::shared_ptr<const std::vector<std::string>> paths,
                                   std::string currentProject);

  // Puts the entries and marks back as one reset of the list. Throws EOutOfResources when the
  // list's limit no longer admits them all (the entries that fit are kept).
  void RestoreInto(FileList& list) const;

  const std::vector<std::string>& Paths() const noexcept { return *m_paths; }
  const std::vector<bool>& Marks() const noexcept { return m_marks; }
  const std::string& CurrentProject() const noexcept { return m_currentProject; }

  // True when both hold the same entries, marks and current project.
  bool SameAs(const ListSnapshot& other) const;

 private:
  std::shared_ptr<const std::vector<std::string>> m_paths;
  std::optional<std::uint64_t> m_revision;
  std::vector<bool> m_marks;
  std::string m_currentProject;
};

}  // namespace tessor
