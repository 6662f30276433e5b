#pragma once

#include <QUndoCommand>

#include "project/ListSnapshot.h"

namespace tessor {
class FileList;
class ProjectSession;
}  // namespace tessor

namespace tessor::ui {

// One command's change to the list (and to the current project, for load and clear all), as the
// undo stack keeps it: the list before and after. Undo and redo put one of them back as a single
// reset of the list, which a running build meets as it would a loaded project.
class ListEditCommand : public QUndoCommand {
 public:
  ListEditCommand(const QString& text, FileList& list, ProjectSession& session, ListSnapshot before,
                  ListSnapshot after);

  void undo() override;
  // The first call comes from the stack as it takes the command, which has already run.
  void redo() override;

 private:
  void Restore(const ListSnapshot& snapshot);

  FileList& m_list;
  ProjectSession& m_session;
  ListSnapshot m_before;
  ListSnapshot m_after;
  bool m_done = true;
};

}  // namespace tessor::ui
