/*
 * Undoes and redoes a list edit by restoring whole snapshots instead of replaying it, with m_done
 * telling whether the edit is in effect.
 */
#include "ui/ListEditCommand.h"

#include <utility>

#include "project/FileList.h"
#include "project/ProjectSession.h"

namespace tessor::ui {

ListEditCommand::ListEditCommand(const QString& text, FileList& list, ProjectSession& session,
                                 ListSnapshot before, ListSnapshot after)
    : QUndoCommand(text),
      m_list(list),
      m_session(session),
      m_before(std::move(before)),
      m_after(std::move(after)) {}

void ListEditCommand::undo() {
  m_done = false;
  Restore(m_before);
}

void ListEditCommand::redo() {
  // True on the push, so nothing is restored then; undo clears it, and the next redo restores
  // m_after.
  if (m_done) {
    return;
  }
  m_done = true;
  Restore(m_after);
}

void ListEditCommand::Restore(const ListSnapshot& snapshot) {
  m_session.RestoreCurrentProjectPath(snapshot.CurrentProject());
  snapshot.RestoreInto(m_list);
}

}  // namespace tessor::ui
