/*
 * Derives a title from a file name; one that begins with "." gives an empty title.
 */
#include "ui/app/ApplicationTitle.h"

namespace tessor::ui {

QString ApplicationTitle(const QString& programFileName) {
  const QString base = programFileName.section(QLatin1Char('.'), 0, 0);
  if (base.isEmpty()) {
    return base;
  }
  return base.left(1) + base.mid(1).toLower();
}

}  // namespace tessor::ui
