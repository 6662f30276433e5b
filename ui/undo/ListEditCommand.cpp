/*
 * Swaps the list, the current project path and the current row between two stored states. m_done
 * says which one is in place: undo clears it, and redo acts only when it is clear, so the call
 * made while the command is pushed changes nothing.
 */
#include "ui/undo/ListEditCommand.h"

#include <utility>

#include "project/FileList.h"
#include "project/ProjectSession.h"
#include "ui/list/FileListView.h"

namespace tessor::ui {

ListEditCommand::ListEditCommand(const QString& text, FileList& list, ProjectSession& session,
                                 FileListView* view, State before, State after)
    : QUndoCommand(text),
      m_list(list),
      m_session(session),
      m_view(view),
      m_before(std::move(before)),
      m_after(std::move(after)) {}

void ListEditCommand::undo() {
  m_done = false;
  Restore(m_before);
}

void ListEditCommand::redo() {
  if (m_done) {
    return;
  }
  m_done = true;
  Restore(m_after);
}

void ListEditCommand::Restore(const State& state) {
  // The reset forgets the view's current row, so it is read first.
  const int previousRow = m_view != nullptr ? m_view->CurrentRow() : -1;
  // The path is set before the list, so code that runs on the list's change finds the path
  // belonging to it.
  m_session.RestoreCurrentProjectPath(state.list.CurrentProject());
  state.list.RestoreInto(m_list);
  if (m_view != nullptr) {
    m_view->RestoreCurrentRow(state.currentRow, previousRow);
  }
}

}  // namespace tessor::ui
