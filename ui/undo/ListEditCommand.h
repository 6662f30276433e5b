#pragma once

#include <QPointer>
#include <QUndoCommand>

#include "project/ListSnapshot.h"

namespace tessor {
class FileList;
class ProjectSession;
}  // namespace tessor

namespace tessor::ui {

class FileListView;

// One command's change to the list (and to the current project, for load and clear all), as the
// undo stack keeps it: the list before and after, each with the row that was current in the view.
// Undo and redo put one of them back as a single reset of the list, which a running build meets
// as it would a loaded project, and then make its row current again, so the keyboard goes on from
// where it was rather than from the top.
class ListEditCommand : public QUndoCommand {
 public:
  // The list at one moment and the view's current row then (-1 for none).
  struct State {
    ListSnapshot list;
    int currentRow = -1;
  };

  // view may be null or go away first; the rows are then left alone.
  ListEditCommand(const QString& text, FileList& list, ProjectSession& session, FileListView* view,
                  State before, State after);

  void undo() override;
  // The first call comes from the stack as it takes the command, which has already run.
  void redo() override;

 private:
  void Restore(const State& state);

  FileList& m_list;
  ProjectSession& m_session;
  QPointer<FileListView> m_view;
  State m_before;
  State m_after;
  bool m_done = true;
};

}  // namespace tessor::ui
