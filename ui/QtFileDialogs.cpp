#include "ui/QtFileDialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "ui/PathText.h"

namespace tessor::ui {
namespace {

QFileDialog* MakeDialog(QWidget* parent, const char* name, QFileDialog::AcceptMode accept,
                        QFileDialog::FileMode mode, const QString& filter) {
  auto* dialog = new QFileDialog(parent);
  dialog->setObjectName(QString::fromLatin1(name));
  dialog->setAcceptMode(accept);
  dialog->setFileMode(mode);
  if (!filter.isEmpty()) {
    dialog->setNameFilter(filter);
  }
  // Replacing a file is the point of saving here, and a link is kept as the path the user
  // chose, not as its target.
  dialog->setOption(QFileDialog::DontConfirmOverwrite, true);
  dialog->setOption(QFileDialog::DontResolveSymlinks, true);
  dialog->setOption(QFileDialog::ReadOnly, false);
  dialog->setSizeGripEnabled(true);
  return dialog;
}

// A path typed and confirmed with Enter while the dialog's name completion shows closes the
// dialog but not the completion popup, which would keep the pointer and keyboard grabbed over
// the main window. Nothing of a dialog may outlive it.
void CloseLeftoverPopups(QFileDialog* dialog) {
  for (QCompleter* completer : dialog->findChildren<QCompleter*>()) {
    if (QAbstractItemView* popup = completer->popup(); popup != nullptr && popup->isVisible()) {
      popup->hide();
    }
  }
  // While a dialog was modal nothing else could open a popup, so any still up is its own.
  while (QWidget* popup = QApplication::activePopupWidget()) {
    popup->close();
    if (QApplication::activePopupWidget() == popup) {
      popup->hide();
      break;
    }
  }
}

}  // namespace

QtFileDialogs::QtFileDialogs(QWidget* parent) : m_parent(parent) {}

QFileDialog* QtFileDialogs::AddFilesDialog() {
  if (m_addFiles == nullptr && m_parent != nullptr) {
    // Qt checks that every file of a multiple selection exists, so a typed missing name is
    // refused here; everything else about the add dialog holds.
    m_addFiles = MakeDialog(m_parent, "OpenDialog1", QFileDialog::AcceptOpen,
                            QFileDialog::ExistingFiles, QString());
  }
  return m_addFiles;
}

QFileDialog* QtFileDialogs::SavePackageDialog() {
  if (m_savePackage == nullptr && m_parent != nullptr) {
    m_savePackage = MakeDialog(m_parent, "SaveDialog1", QFileDialog::AcceptSave,
                               QFileDialog::AnyFile, QStringLiteral("tessor data file (*.tedf)"));
    m_savePackage->setDefaultSuffix(QStringLiteral("tessor"));
  }
  return m_savePackage;
}

QFileDialog* QtFileDialogs::OpenProjectDialog() {
  if (m_openProject == nullptr && m_parent != nullptr) {
    // AnyFile: a typed name that does not exist comes back, and loading it reports that.
    m_openProject =
        MakeDialog(m_parent, "dialog_openprj", QFileDialog::AcceptOpen, QFileDialog::AnyFile,
                   QStringLiteral("tessor packages file (*.tpk)"));
  }
  return m_openProject;
}

QFileDialog* QtFileDialogs::SaveProjectDialog() {
  if (m_saveProject == nullptr && m_parent != nullptr) {
    m_saveProject =
        MakeDialog(m_parent, "SaveDialog2", QFileDialog::AcceptSave, QFileDialog::AnyFile,
                   QStringLiteral("tessor packages file (*.tpk)"));
  }
  return m_saveProject;
}

std::optional<QStringList> QtFileDialogs::Run(QFileDialog* dialog, const QString& lastName) {
  if (dialog == nullptr) {
    return std::nullopt;
  }
  if (!lastName.isEmpty()) {
    dialog->selectFile(lastName);
  }
  const int result = dialog->exec();
  CloseLeftoverPopups(dialog);
  if (result != QDialog::Accepted) {
    return std::nullopt;
  }
  const QStringList chosen = dialog->selectedFiles();
  if (chosen.isEmpty()) {
    return std::nullopt;
  }
  return chosen;
}

std::optional<std::string> QtFileDialogs::ChooseProjectToOpen(const std::string& initialFolder) {
  QFileDialog* dialog = OpenProjectDialog();
  if (dialog != nullptr) {
    dialog->setDirectory(PathToQString(initialFolder));
  }
  // The last name is offered again, but in the folder given: a full path would move the dialog
  // to the last project's folder.
  const std::optional<QStringList> chosen = Run(dialog, QFileInfo(m_lastOpenedProject).fileName());
  if (!chosen) {
    return std::nullopt;
  }
  m_lastOpenedProject = chosen->first();
  return QStringToPath(m_lastOpenedProject);
}

std::optional<std::string> QtFileDialogs::ChooseProjectToSave() {
  const std::optional<QStringList> chosen = Run(SaveProjectDialog(), m_lastSavedProject);
  if (!chosen) {
    return std::nullopt;
  }
  m_lastSavedProject = chosen->first();
  return QStringToPath(m_lastSavedProject);
}

std::optional<std::vector<std::string>> QtFileDialogs::ChooseFilesToAdd() {
  const std::optional<QStringList> chosen = Run(AddFilesDialog(), m_lastAdded);
  if (!chosen) {
    return std::nullopt;
  }
  m_lastAdded = chosen->first();
  std::vector<std::string> paths;
  paths.reserve(static_cast<std::size_t>(chosen->size()));
  for (const QString& path : *chosen) {
    paths.push_back(QStringToPath(path));
  }
  return paths;
}

std::optional<std::string> QtFileDialogs::ChoosePackagePath() {
  const std::optional<QStringList> chosen = Run(SavePackageDialog(), m_lastPackage);
  if (!chosen) {
    return std::nullopt;
  }
  m_lastPackage = chosen->first();
  return QStringToPath(m_lastPackage);
}

std::string QtFileDialogs::LastPackagePath() const {
  return QStringToPath(m_lastPackage);
}

}  // namespace tessor::ui
