#include "ui/widgets/ProgressGauge.h"

#include <QAccessible>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QToolTip>
#include <algorithm>

namespace tessor::ui {

namespace {

constexpr int kFrameWidth = 1;
const QColor kFrameColor(0x00, 0x00, 0x00);
const QColor kBackgroundColor(0xFF, 0xFF, 0xFF);
const QColor kBarColor(0x00, 0x00, 0x00);

}  // namespace

ProgressGauge::ProgressGauge(QWidget* parent) : QWidget(parent) {
  // Every pixel is painted in one pass over Qt's back buffer, so nothing is cleared first and
  // the gauge does not flicker while a build moves it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::NoFocus);
}

void ProgressGauge::SetMaxValue(int value) {
  value = std::max(value, m_minValue);
  if (value == m_maxValue) {
    return;
  }
  m_maxValue = value;
  m_progress = std::min(m_progress, m_maxValue);
  update();
  TellValueChanged();
}

void ProgressGauge::SetProgress(int value) {
  value = std::clamp(value, m_minValue, m_maxValue);
  if (value == m_progress) {
    return;
  }
  const int shownBefore = Percent();
  m_progress = value;
  if (Percent() != shownBefore) {
    update();
  }
  TellValueChanged();
}

void ProgressGauge::SetDetail(const QString& detail) {
  if (detail == m_detail) {
    return;
  }
  // The tool tip showing is the gauge's when it was asked here and still holds its text.
  const bool tipShowing =
      m_tipAt.has_value() && QToolTip::isVisible() && QToolTip::text() == m_detail;
  m_detail = detail;
  setToolTip(detail);
  if (!tipShowing) {
    return;
  }
  if (detail.isEmpty()) {
    QToolTip::hideText();
  } else {
    QToolTip::showText(*m_tipAt, detail, this);
  }
}

bool ProgressGauge::event(QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    m_tipAt = static_cast<QHelpEvent*>(event)->globalPos();
  }
  return QWidget::event(event);
}

void ProgressGauge::TellValueChanged() {
  QAccessibleValueChangeEvent event(this, m_progress);
  QAccessible::updateAccessibility(&event);
}

int ProgressGauge::Percent() const {
  if (m_maxValue == m_minValue) {
    return 0;
  }
  // In double the product and both differences are exact for every int, so a whole quotient
  // (7 of 7, 3 of 6) comes out exact and truncation cannot turn 100 into 99.
  const double part = static_cast<double>(m_progress) - m_minValue;
  const double whole = static_cast<double>(m_maxValue) - m_minValue;
  return static_cast<int>(100.0 * part / whole);
}

QSize ProgressGauge::sizeHint() const {
  const QFontMetrics metrics(font());
  return QSize(metrics.horizontalAdvance(QStringLiteral("100%")) * 3,
               metrics.height() + 2 * kFrameWidth + 2);
}

void ProgressGauge::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), kFrameColor);
  const QRect inside = rect().adjusted(kFrameWidth, kFrameWidth, -kFrameWidth, -kFrameWidth);
  if (inside.isEmpty()) {
    return;
  }
  painter.fillRect(inside, kBackgroundColor);

  const int percent = Percent();
  QRect bar = inside;
  bar.setWidth(inside.width() * percent / 100);
  if (!bar.isEmpty()) {
    painter.fillRect(bar, kBarColor);
  }

  // The text is drawn twice at the same place: black over the whole inner area, then white
  // clipped to the bar, which inverts exactly the part of each glyph that lies on the bar.
  const QString text = QString::number(percent) + QLatin1Char('%');
  painter.setFont(font());
  painter.setPen(kBarColor);
  painter.drawText(inside, Qt::AlignCenter, text);
  if (!bar.isEmpty()) {
    painter.setClipRect(bar);
    painter.setPen(kBackgroundColor);
    painter.drawText(inside, Qt::AlignCenter, text);
  }
}

}  // namespace tessor::ui
