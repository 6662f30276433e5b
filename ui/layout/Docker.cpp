/*
 * Each layout pass starts with the parent's whole rectangle and walks the docked controls in
 * docking order, moving four edges inward as strips are taken. Passes start from Dock, from
 * ApplyTo and from the event filter, which sits on the parent and on every docked child. A child's
 * current width or height is the input for its strip, so no sizes are stored here.
 */
#include "ui/layout/Docker.h"

#include <QEvent>
#include <algorithm>

namespace tessor::ui {

Docker::Docker(QWidget* parent) : QObject(parent), m_parent(parent) {
  m_parent->installEventFilter(this);
}

bool Docker::TakesRoom(const QWidget* widget) {
  // Only a control hidden by choice gives up its room: before the window is first shown no
  // control is visible, yet the layout must already be right.
  return !(widget->testAttribute(Qt::WA_WState_ExplicitShowHide) &&
           widget->testAttribute(Qt::WA_WState_Hidden));
}

void Docker::ApplyTo(QWidget* parent) {
  if (auto* docker = parent->findChild<Docker*>(QString(), Qt::FindDirectChildrenOnly)) {
    docker->Apply();
  }
}

void Docker::Dock(QWidget* child, Align align) {
  m_docked.push_back({child, align});
  child->installEventFilter(this);
  Apply();
}

void Docker::Apply() {
  // Setting a child's geometry sends it a resize, which would lay out again from inside here.
  if (m_applying) {
    return;
  }
  m_applying = true;
  int left = 0;
  int top = 0;
  int right = m_parent->width();
  int bottom = m_parent->height();
  for (const Docked& docked : m_docked) {
    QWidget* widget = docked.widget;
    // The pointer turns null when a docked control is destroyed; its entry stays and is skipped.
    if (widget == nullptr || !TakesRoom(widget)) {
      continue;
    }
    // Strips can ask for more than there is: tops of 60 and 50 in a parent 100 high put top at
    // 110, and the free height becomes 0, not -10.
    const int freeWidth = std::max(0, right - left);
    const int freeHeight = std::max(0, bottom - top);
    switch (docked.align) {
      case Align::kTop: {
        const int height = widget->height();
        widget->setGeometry(left, top, freeWidth, height);
        top += height;
        break;
      }
      case Align::kBottom: {
        const int height = widget->height();
        bottom -= height;
        widget->setGeometry(left, bottom, freeWidth, height);
        break;
      }
      case Align::kLeft: {
        const int width = widget->width();
        widget->setGeometry(left, top, width, freeHeight);
        left += width;
        break;
      }
      case Align::kRight: {
        const int width = widget->width();
        right -= width;
        widget->setGeometry(right, top, width, freeHeight);
        break;
      }
      // A client moves no edge, so a control docked after it would be laid over it.
      case Align::kClient:
        widget->setGeometry(left, top, freeWidth, freeHeight);
        break;
    }
  }
  m_applying = false;
}

bool Docker::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Resize:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
      // The filter stays on a child that was given another parent; its events must not lay out
      // this one.
      if (watched == m_parent || watched->parent() == m_parent) {
        Apply();
      }
      break;
    default:
      break;
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace tessor::ui
