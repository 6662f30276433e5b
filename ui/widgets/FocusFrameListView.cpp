#include "ui/widgets/FocusFrameListView.h"

#include <QPainter>

#include "ui/widgets/DottedFocusRect.h"

namespace tessor::ui {

FocusFrameListView::FocusFrameListView(QWidget* parent) : QListView(parent) {}

bool FocusFrameListView::ShowsFocusFrame() const {
  return hasFocus() && !currentIndex().isValid();
}

void FocusFrameListView::paintEvent(QPaintEvent* event) {
  QListView::paintEvent(event);
  if (ShowsFocusFrame()) {
    QPainter painter(viewport());
    DrawDottedFocusRect(&painter, viewport()->rect());
  }
}

// The frame runs along the whole viewport, so each change of it repaints the whole viewport;
// moving from one row to another does not.
void FocusFrameListView::focusInEvent(QFocusEvent* event) {
  QListView::focusInEvent(event);
  viewport()->update();
}

void FocusFrameListView::focusOutEvent(QFocusEvent* event) {
  QListView::focusOutEvent(event);
  viewport()->update();
}

void FocusFrameListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
  QListView::currentChanged(current, previous);
  if (current.isValid() != previous.isValid()) {
    viewport()->update();
  }
}

}  // namespace tessor::ui
