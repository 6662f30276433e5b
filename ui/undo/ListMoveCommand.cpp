/*
 * Replays a move of entries by position, with the two position lists swapped for undo; m_done
 * starts true, so the redo during the push moves nothing.
 */
#include "ui/undo/ListMoveCommand.h"

#include <utility>

#include "project/FileList.h"

namespace tessor::ui {

ListMoveCommand::ListMoveCommand(const QString& text, FileList& list, EntryMove move)
    : QUndoCommand(text), m_list(list), m_move(std::move(move)) {}

void ListMoveCommand::undo() {
  m_done = false;
  m_list.MoveEntries(m_move.to, m_move.from);
}

void ListMoveCommand::redo() {
  if (m_done) {
    return;
  }
  m_done = true;
  m_list.MoveEntries(m_move.from, m_move.to);
}

}  // namespace tessor::ui
