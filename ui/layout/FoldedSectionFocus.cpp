/*
 * Folding sets the section's focusable controls to NoFocus and remembers their old policies, which
 * unfolding writes back. One section is held at a time.
 */
#include "ui/layout/FoldedSectionFocus.h"

#include <QApplication>

namespace tessor::ui {
namespace {

// The control Tab would go to from focus, outside section; null when there is none.
QWidget* NextStopOutside(QWidget* focus, const QWidget* section) {
  for (QWidget* next = focus->nextInFocusChain(); next != nullptr && next != focus;
       next = next->nextInFocusChain()) {
    // The focus chain is a ring, so the walk ends on coming back to focus.
    if (next->window() == focus->window() && !section->isAncestorOf(next) &&
        (next->focusPolicy() & Qt::TabFocus) != 0 && next->isVisible() && next->isEnabled()) {
      return next;
    }
  }
  return nullptr;
}

}  // namespace

void FoldedSectionFocus::Fold(QWidget* section) {
  // Without this, the controls of an earlier section would stay out of the Tab order; folding null
  // therefore only unfolds.
  Unfold();
  if (section == nullptr) {
    return;
  }
  for (QWidget* control : section->findChildren<QWidget*>()) {
    if (control->focusPolicy() != Qt::NoFocus) {
      m_taken.emplace_back(control, control->focusPolicy());
      control->setFocusPolicy(Qt::NoFocus);
    }
  }
  // Changing a control's policy does not take away a focus it already has.
  QWidget* focus = QApplication::focusWidget();
  if (focus != nullptr && section->isAncestorOf(focus)) {
    if (QWidget* next = NextStopOutside(focus, section)) {
      next->setFocus(Qt::TabFocusReason);
    } else {
      focus->clearFocus();
    }
  }
}

void FoldedSectionFocus::Unfold() {
  for (const auto& [control, policy] : m_taken) {
    if (control != nullptr) {
      control->setFocusPolicy(policy);
    }
  }
  m_taken.clear();
}

}  // namespace tessor::ui
