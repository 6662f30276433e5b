#include "project/ListSavePoint.h"

#include <utility>

namespace tessor {

void ListSavePoint::Mark(const FileList& list, std::vector<std::string> paths) {
  Mark(list, std::make_shared<const std::vector<std::string>>(std::move(paths)));
}

void ListSavePoint::Mark(const FileList& list,
                         std::shared_ptr<const std::vector<std::string>> paths) {
  m_paths = std::move(paths);
  m_revision = list.Revision();
}

bool ListSavePoint::Unsaved(const FileList& list) const {
  if (list.Count() == 0) {
    return false;
  }
  if (m_revision && list.Revision() == m_revision) {
    return false;
  }
  // Edits can lead back to the saved paths (an add undone, a load of the same file again).
  if (static_cast<std::size_t>(list.Count()) != m_paths->size()) {
    return true;
  }
  for (std::int32_t i = 0; i < list.Count(); ++i) {
    if (list.PathAt(i) != (*m_paths)[static_cast<std::size_t>(i)]) {
      return true;
    }
  }
  return false;
}

}  // namespace tessor
