#include <QKeySequence>
#include <QShortcut>
#include <exception>

#include "project/ProjectSession.h"
#include "ui/MainWindow.h"
#include "ui/dialogs/FileDialogs.h"
#include "ui/packageview/PackageViewWindow.h"

namespace tessor::ui {

void MainWindow::WirePackageView() {
  auto* shortcut = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), this);
  shortcut->setContext(Qt::WindowShortcut);
  connect(shortcut, &QShortcut::activated, this, &MainWindow::OpenPackage);
}

void MainWindow::OpenPackage() {
  try {
    if (const std::optional<std::string> path = m_dialogs->ChoosePackageToOpen()) {
      ShowPackageView(*path);
    }
  } catch (...) {
    ShowFailure(std::current_exception());
  }
}

PackageViewWindow* MainWindow::ShowPackageView(const std::string& path) {
  // A window of its own, yet a child of this one: it goes, its reading stopped, when the editor
  // does, and asks for the list only while the editor is there to give it.
  auto* view = new PackageViewWindow(
      path, nullptr,
      [this]() -> ProjectLines {
        return {m_list.Paths(), m_session->EntryFolder()};
      },
      this);
  view->setAttribute(Qt::WA_DeleteOnClose);
  view->show();
  return view;
}

}  // namespace tessor::ui
