/*
 * Converts both ways through QFile's file-name coding, so paths match what Qt's own file calls
 * use.
 */
#include "ui/base/PathText.h"

#include <QFile>

namespace tessor::ui {

QString PathToQString(const std::string& path) {
  return QFile::decodeName(QByteArray::fromStdString(path));
}

std::string QStringToPath(const QString& text) {
  return QFile::encodeName(text).toStdString();
}

}  // namespace tessor::ui
