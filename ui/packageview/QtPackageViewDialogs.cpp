/*
 * Asks through Qt's file dialogs for a project file or an extraction folder, and turns a cancelled
 * dialog into nullopt so that a caller can tell it from a choice.
 */
#include "ui/packageview/QtPackageViewDialogs.h"

#include <QFileDialog>

#include "ui/base/PathText.h"

namespace tessor::ui {

std::optional<std::string> QtPackageViewDialogs::ChooseProjectForNames() {
  const QString chosen =
      QFileDialog::getOpenFileName(m_parent, QStringLiteral("Name the entries by a project"), {},
                                   QStringLiteral("tessor packages file (*.tpk)"));
  // Qt answers a cancelled dialog with an empty string.
  if (chosen.isEmpty()) {
    return std::nullopt;
  }
  return QStringToPath(chosen);
}

std::optional<std::string> QtPackageViewDialogs::ChooseExtractFolder() {
  const QString chosen = QFileDialog::getExistingDirectory(
      m_parent, QStringLiteral("Extract the selected entries into"));
  if (chosen.isEmpty()) {
    return std::nullopt;
  }
  return QStringToPath(chosen);
}

}  // namespace tessor::ui
