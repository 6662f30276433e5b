#pragma once

#include <QUndoCommand>

#include "project/EntryMoves.h"

namespace tessor {
class FileList;
}  // namespace tessor

namespace tessor::ui {

// One move of entries as the undo stack keeps it: which positions went where. Undo makes the
// inverse move and redo the move again, each as moves of the list, so the view's selection and
// current row travel with their entries, and the step holds two lists of positions, not the
// list's paths. A running build meets either as it meets the move itself.
class ListMoveCommand : public QUndoCommand {
 public:
  // The move has been made already; list must outlive the command.
  ListMoveCommand(const QString& text, FileList& list, EntryMove move);

  void undo() override;
  // The first call comes from the stack as it takes the command.
  void redo() override;

 private:
  FileList& m_list;
  EntryMove m_move;
  bool m_done = true;
};

}  // namespace tessor::ui
