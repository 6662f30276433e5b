/*
 * Halves the spare space on each axis and adds it to the available area's top-left corner.
 */
#include "ui/app/WindowPlacement.h"

#include <algorithm>

namespace tessor::ui {

QPoint CentredTopLeft(const QRect& available, const QSize& window) {
  // A 1200-wide window on 1000 gives -100, which becomes 0.
  const int x = available.left() + std::max(0, (available.width() - window.width()) / 2);
  const int y = available.top() + std::max(0, (available.height() - window.height()) / 2);
  return {x, y};
}

}  // namespace tessor::ui
