#pragma once

#include <QPointer>
#include <QString>

#include "ui/dialogs/FileDialogs.h"

class QFileDialog;
class QWidget;

namespace tessor::ui {

class AddFilesDialog;

// The window's five file dialogs. Each is made when its command first asks, then lives as long
// as its parent window and offers the name chosen last the next time it opens; none asks before
// replacing a file or resolves links.
class QtFileDialogs : public FileDialogs {
 public:
  // Makes no dialog: a Qt file dialog reads its starting folder as it is made, which in a
  // folder of thousands of files holds up the window for seconds, and remembers that folder
  // for the next start. The dialogs become children of parent, named OpenDialog1, SaveDialog1,
  // dialog_openprj, SaveDialog2 and OpenPackageDialog.
  explicit QtFileDialogs(QWidget* parent);

  std::optional<std::string> ChooseProjectToOpen(const std::string& initialFolder) override;
  std::optional<std::string> ChooseProjectToSave() override;
  std::optional<std::vector<std::string>> ChooseFilesToAdd() override;
  std::optional<std::string> ChoosePackagePath() override;
  std::optional<std::string> ChoosePackageToOpen() override;
  std::string LastPackagePath() const override;

 private:
  // Runs dialog offering lastName; true when the user accepted.
  static bool Show(QFileDialog* dialog, const QString& lastName);
  // Runs dialog offering lastName; the chosen files, nullopt on cancel.
  static std::optional<QStringList> Run(QFileDialog* dialog, const QString& lastName);
  // Each dialog, made on the first call; null once the parent is gone.
  ui::AddFilesDialog* AddFilesDialog();
  QFileDialog* SavePackageDialog();
  QFileDialog* OpenProjectDialog();
  QFileDialog* SaveProjectDialog();
  QFileDialog* OpenPackageDialog();

  QPointer<QWidget> m_parent;
  QPointer<ui::AddFilesDialog> m_addFiles;
  QPointer<QFileDialog> m_savePackage;
  QPointer<QFileDialog> m_openProject;
  QPointer<QFileDialog> m_saveProject;
  QPointer<QFileDialog> m_openPackage;
  QString m_lastAdded;
  QString m_lastPackage;
  QString m_lastOpenedProject;
  QString m_lastSavedProject;
  QString m_lastOpenedPackage;
};

}  // namespace tessor::ui
