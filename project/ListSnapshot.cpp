#include "project/ListSnapshot.h"

#include <utility>

namespace tessor {

ListSnapshot ListSnapshot::Take(const FileList& list, std::string currentProject,
                                const ListSnapshot* previous) {
  ListSnapshot snapshot;
  snapshot.m_revision = list.Revision();
  // The revision moves with every change of paths, so an equal one means equal paths.
  if (previous != nullptr && previous->m_revision && previous->m_revision == snapshot.m_revision) {
    snapshot.m_paths = previous->m_paths;
  } else {
    snapshot.m_paths = std::make_shared<const std::vector<std::string>>(list.Paths());
  }
  snapshot.m_marks = list.Marks();
  snapshot.m_currentProject = std::move(currentProject);
  return snapshot;
}

ListSnapshot ListSnapshot::OfLoadedList(const FileList& list,
                                        std::shared_ptr<const std::vector<std::string>> paths,
                                        std::string currentProject) {
  ListSnapshot snapshot;
  snapshot.m_revision = list.Revision();
  // A load leaves every entry unchecked; walking ten million entries to read so would hold the
  // window for tens of milliseconds.
  snapshot.m_marks.assign(paths->size(), false);
  snapshot.m_paths = std::move(paths);
  snapshot.m_currentProject = std::move(currentProject);
  return snapshot;
}

void ListSnapshot::RestoreInto(FileList& list) const {
  list.ReplaceEntries(*m_paths, m_marks);
}

bool ListSnapshot::SameAs(const ListSnapshot& other) const {
  const bool samePaths = m_paths == other.m_paths || *m_paths == *other.m_paths;
  return samePaths && m_marks == other.m_marks && m_currentProject == other.m_currentProject;
}

}  // namespace tessor
