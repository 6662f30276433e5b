#include "ui/dialogs/QtFileDialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalBlocker>
#include <vector>

#include "ui/base/PathText.h"
#include "ui/dialogs/AddFilesDialog.h"

namespace tessor::ui {
namespace {

// The two views of a Qt file dialog, whose selection Qt weighs before the typed text.
std::vector<QItemSelectionModel*> ViewSelections(QFileDialog* dialog) {
  std::vector<QItemSelectionModel*> selections;
  for (QAbstractItemView* view : dialog->findChildren<QAbstractItemView*>()) {
    if ((view->objectName() == QLatin1String("listView") ||
         view->objectName() == QLatin1String("treeView")) &&
        view->selectionModel() != nullptr) {
      selections.push_back(view->selectionModel());
    }
  }
  return selections;
}

// Keys that reach the name box while it lacks the keyboard focus, as after one dialog closes
// and the next is not yet active, or from a script sending keys to the dialog's window.
class UnfocusedTyping : public QObject {
 public:
  UnfocusedTyping(QFileDialog* dialog, QLineEdit* edit) : QObject(edit), m_dialog(dialog) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (event->type() != QEvent::KeyPress || edit == nullptr || edit->hasFocus() ||
        m_dialog == nullptr) {
      return false;
    }
    // Qt selects in its views the file or folder each prefix of the text names, and without
    // the focus writes the selected name back over the text: a typed "/w/out/game.tedf"
    // becomes "game.tedf" in the dialog's own folder. The views stay quiet while the key is
    // taken; a full path then chooses by its text alone.
    const std::vector<QItemSelectionModel*> selections = ViewSelections(m_dialog);
    std::vector<QSignalBlocker> quiet;
    for (QItemSelectionModel* selection : selections) {
      quiet.emplace_back(selection);
    }
    static_cast<QObject*>(edit)->event(event);
    quiet.clear();
    if (edit->text().startsWith(QLatin1Char('/'))) {
      for (QItemSelectionModel* selection : selections) {
        selection->clearSelection();
      }
    }
    return true;
  }

 private:
  QPointer<QFileDialog> m_dialog;
};

// A full path typed into the name box names the file; Qt's views would otherwise keep the
// folders its prefixes selected on the way ("/", "/home", ...) and choose those.
void KeepTypedFullPaths(QFileDialog* dialog) {
  auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (edit == nullptr) {
    return;
  }
  edit->installEventFilter(new UnfocusedTyping(dialog, edit));
  QObject::connect(edit, &QLineEdit::textChanged, dialog, [dialog](const QString& text) {
    if (!text.startsWith(QLatin1Char('/'))) {
      return;
    }
    for (QItemSelectionModel* selection : ViewSelections(dialog)) {
      if (selection->hasSelection()) {
        selection->clearSelection();
      }
    }
  });
}

QFileDialog* Configure(QFileDialog* dialog, const char* name, QFileDialog::AcceptMode accept,
                       QFileDialog::FileMode mode, const QString& filter) {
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
  KeepTypedFullPaths(dialog);
  return dialog;
}

QFileDialog* MakeDialog(QWidget* parent, const char* name, QFileDialog::AcceptMode accept,
                        QFileDialog::FileMode mode, const QString& filter) {
  return Configure(new QFileDialog(parent), name, accept, mode, filter);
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

AddFilesDialog* QtFileDialogs::AddFilesDialog() {
  if (m_addFiles == nullptr && m_parent != nullptr) {
    m_addFiles = new ui::AddFilesDialog(m_parent);
    Configure(m_addFiles, "OpenDialog1", QFileDialog::AcceptOpen, QFileDialog::ExistingFiles,
              QString());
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

QFileDialog* QtFileDialogs::OpenPackageDialog() {
  if (m_openPackage == nullptr && m_parent != nullptr) {
    m_openPackage =
        MakeDialog(m_parent, "OpenPackageDialog", QFileDialog::AcceptOpen,
                   QFileDialog::ExistingFile, QStringLiteral("tessor package (*.tedf)"));
  }
  return m_openPackage;
}

bool QtFileDialogs::Show(QFileDialog* dialog, const QString& lastName) {
  if (dialog == nullptr) {
    return false;
  }
  if (!lastName.isEmpty()) {
    dialog->selectFile(lastName);
  }
  const int result = dialog->exec();
  CloseLeftoverPopups(dialog);
  return result == QDialog::Accepted;
}

std::optional<QStringList> QtFileDialogs::Run(QFileDialog* dialog, const QString& lastName) {
  if (!Show(dialog, lastName)) {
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
  ui::AddFilesDialog* dialog = AddFilesDialog();
  if (!Show(dialog, m_lastAdded)) {
    return std::nullopt;
  }
  std::vector<std::string> paths = dialog->ChosenPaths();
  if (paths.empty()) {
    return std::nullopt;
  }
  m_lastAdded = PathToQString(paths.front());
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

std::optional<std::string> QtFileDialogs::ChoosePackageToOpen() {
  const std::optional<QStringList> chosen = Run(OpenPackageDialog(), m_lastOpenedPackage);
  if (!chosen) {
    return std::nullopt;
  }
  m_lastOpenedPackage = chosen->first();
  return QStringToPath(m_lastOpenedPackage);
}

std::string QtFileDialogs::LastPackagePath() const {
  return QStringToPath(m_lastPackage);
}

}  // namespace tessor::ui
