/*
 * Builds one icon from a resource picture per size; 16 names :/artwork/app_icon_16.png.
 */
#include "ui/app/ApplicationIcon.h"

#include <QSize>
#include <QString>

namespace tessor::ui {

QIcon ApplicationIcon() {
  QIcon icon;
  for (const int size : kApplicationIconSizes) {
    icon.addFile(QStringLiteral(":/artwork/app_icon_%1.png").arg(size), QSize(size, size));
  }
  return icon;
}

}  // namespace tessor::ui
