/*
 * Queues copies of input events while at least one hold is open and reposts them when the last one
 * ends. The application-wide filter is installed just for that span, with m_depth counting the
 * nested holds.
 */
#include "ui/HeldInput.h"

#include <QCoreApplication>
#include <QEvent>

namespace tessor::ui {
namespace {

bool IsInput(QEvent::Type type) {
  switch (type) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::Wheel:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::Drop:
      return true;
    default:
      return false;
  }
}

}  // namespace

HeldInput::HeldInput(QObject* parent) : QObject(parent) {}

HeldInput::~HeldInput() {
  if (m_depth > 0) {
    QCoreApplication::instance()->removeEventFilter(this);
  }
}

void HeldInput::Hold() {
  if (m_depth++ == 0) {
    QCoreApplication::instance()->installEventFilter(this);
  }
}

void HeldInput::Release() {
  // A Release without a Hold is ignored, and an inner one merely lowers the count.
  if (m_depth == 0 || --m_depth > 0) {
    return;
  }
  QCoreApplication::instance()->removeEventFilter(this);
  std::vector<Held> held = std::move(m_held);
  m_held.clear();
  for (Held& entry : held) {
    if (entry.receiver != nullptr) {
      // Posting hands ownership to Qt's event queue, hence release(); copies for destroyed
      // receivers are freed with the local vector.
      QCoreApplication::postEvent(entry.receiver, entry.event.release());
    }
  }
}

bool HeldInput::eventFilter(QObject* receiver, QEvent* event) {
  if (m_depth == 0 || !IsInput(event->type()) || !receiver->isWidgetType()) {
    return false;
  }
  // The original dies after delivery, so a clone is kept.
  m_held.push_back(Held{receiver, std::unique_ptr<QEvent>(event->clone())});
  return true;
}

}  // namespace tessor::ui
