#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace tessor::ui {

// Where a window of the given size starts: centred on the screen's available area, but with its
// top-left corner (and so its title bar) on that area even when the window is larger than it,
// as a large scale factor on a small screen makes it.
QPoint CentredTopLeft(const QRect& available, const QSize& window);

}  // namespace tessor::ui
