/*
 * Presents a ProgressGauge as a read-only progress bar. Values are read from the gauge at each
 * request: text() gives the percentage and the detail as words, the value interface gives the raw
 * progress and its range.
 */
#include "ui/accessibility/AccessibleProgressGauge.h"

#include "ui/widgets/ProgressGauge.h"

namespace tessor::ui {

AccessibleProgressGauge::AccessibleProgressGauge(ProgressGauge* gauge)
    : QAccessibleWidget(gauge, QAccessible::ProgressBar) {}

ProgressGauge* AccessibleProgressGauge::Gauge() const {
  return static_cast<ProgressGauge*>(widget());
}

void* AccessibleProgressGauge::interface_cast(QAccessible::InterfaceType type) {
  // The value interface is a second base at its own address, so the cast must come before the
  // pointer turns into void*; the caller casts it back without any check.
  if (type == QAccessible::ValueInterface) {
    return static_cast<QAccessibleValueInterface*>(this);
  }
  return QAccessibleWidget::interface_cast(type);
}

QString AccessibleProgressGauge::text(QAccessible::Text t) const {
  if (t == QAccessible::Value) {
    return QString::number(Gauge()->Percent()) + QLatin1Char('%');
  }
  if (t == QAccessible::Description) {
    return Gauge()->Detail();
  }
  return QAccessibleWidget::text(t);
}

QAccessible::State AccessibleProgressGauge::state() const {
  QAccessible::State state = QAccessibleWidget::state();
  state.readOnly = true;
  return state;
}

QVariant AccessibleProgressGauge::currentValue() const {
  return Gauge()->Progress();
}

void AccessibleProgressGauge::setCurrentValue(const QVariant&) {}

QVariant AccessibleProgressGauge::maximumValue() const {
  return Gauge()->MaxValue();
}

QVariant AccessibleProgressGauge::minimumValue() const {
  return Gauge()->MinValue();
}

QVariant AccessibleProgressGauge::minimumStepSize() const {
  return 1;
}

}  // namespace tessor::ui
