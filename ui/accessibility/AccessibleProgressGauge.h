#pragma once

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>

namespace tessor::ui {

class ProgressGauge;

// The gauge as a screen reader meets it: a read-only progress bar whose value is Progress
// between MinValue and MaxValue, whose value text is the percentage it shows and whose
// description is its detail (the bytes and time left of a build in progress).
class AccessibleProgressGauge : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit AccessibleProgressGauge(ProgressGauge* gauge);

  void* interface_cast(QAccessible::InterfaceType type) override;
  QString text(QAccessible::Text t) const override;
  QAccessible::State state() const override;

  QVariant currentValue() const override;
  // The gauge follows a build only; a reader cannot move it.
  void setCurrentValue(const QVariant& value) override;
  QVariant maximumValue() const override;
  QVariant minimumValue() const override;
  QVariant minimumStepSize() const override;

 private:
  ProgressGauge* Gauge() const;
};

}  // namespace tessor::ui
