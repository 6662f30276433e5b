#pragma once

#include <QPoint>
#include <QWidget>
#include <optional>

namespace tessor::ui {

// A horizontal progress gauge: a one-pixel black frame around a white area whose left part, the
// percentage of the inner width, is black, with "p%" centred over it, black on white and white
// on the bar. MinValue <= Progress <= MaxValue always holds. The gauge asks to be repainted only
// when the percentage it shows changes, so a build may move it after every file for little cost.
class ProgressGauge : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressGauge(QWidget* parent = nullptr);

  int MinValue() const { return m_minValue; }
  int MaxValue() const { return m_maxValue; }
  int Progress() const { return m_progress; }

  // A value below MinValue is taken as MinValue. A new maximum pulls Progress down to it when
  // Progress lies above.
  void SetMaxValue(int value);
  // The value is clamped into [MinValue, MaxValue].
  void SetProgress(int value);

  // trunc(100 * (Progress - MinValue) / (MaxValue - MinValue)), 0 for an empty range.
  int Percent() const;

  // What the percentage leaves out (the bytes of a build, its time left), shown as the gauge's
  // tool tip and read by screen readers as its description; empty, there is no tool tip. A tool
  // tip of the gauge's that shows already takes the new text where it is, or goes when it is
  // empty, without waiting for the pointer to move.
  void SetDetail(const QString& detail);
  const QString& Detail() const noexcept { return m_detail; }

  QSize sizeHint() const override;

 protected:
  bool event(QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  // Screen readers follow the value, not the pixels.
  void TellValueChanged();

  int m_minValue = 0;
  int m_maxValue = 100;
  int m_progress = 0;
  QString m_detail;
  // Where the gauge's tool tip was last asked for, to show a new detail in the same place.
  std::optional<QPoint> m_tipAt;
};

}  // namespace tessor::ui
